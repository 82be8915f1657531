#include "platform/process_runner.h"

#include <QString>

namespace quillet {

std::string timeout_message(const std::vector<std::string>& argv, double timeout_seconds) {
  return "命令超时，" + QString::number(timeout_seconds, 'g', 6).toStdString() +
         " 秒后已终止: " + join_command(argv);
}

std::string overflow_message(const std::vector<std::string>& argv, size_t output_cap) {
  return "命令输出超过 " + std::to_string(output_cap >> 20) +
         " MiB 上限，已终止: " + join_command(argv);
}

std::string decode_process_text(const std::string& bytes) {
  QString text = QString::fromLocal8Bit(bytes.data(), static_cast<int>(bytes.size()));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text.toStdString();
}

std::string join_command(const std::vector<std::string>& argv) {
  std::string line;
  for (const auto& arg : argv) {
    if (!line.empty())
      line += ' ';
    line += arg;
  }
  return line;
}

}  // namespace quillet
