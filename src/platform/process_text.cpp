#include <QString>

#include "platform/process_runner.h"

namespace quillet {

std::string decode_process_text(const std::string& bytes) {
  QString text = QString::fromLocal8Bit(bytes.data(), static_cast<int>(bytes.size()));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text.toStdString();
}

}  // namespace quillet
