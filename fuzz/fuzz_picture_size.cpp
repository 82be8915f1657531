// The picture-size reader against the real decoders: whatever it lets
// through is decoded, by Qt's image reader as the home page does and by
// OpenCV as the cover store does, and neither may give a picture past the
// capture's bounds. What the reader refuses is never decoded, so a decoder
// that would take gigabytes is never reached.
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include <opencv2/imgcodecs.hpp>

#include <vector>

#include "adb/png_decode.h"
#include "fuzz_support.h"
#include "image_recognition/picture_size.h"

namespace {

bool within_bounds(long long width, long long height) {
  return quillet::capture_size_error(width, height).empty();
}

// As the home page decodes: it also asks Qt's reader for the size it will
// decode and refuses one past the bounds (Qt may choose its handler from the
// content, and read a size of its own), so only what it then reads must keep
// to them.
void check_qt(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty() || !within_bounds(size.width(), size.height()))
    return;
  const QImage image = reader.read();
  if (!image.isNull() && !within_bounds(image.width(), image.height()))
    quillet::fuzz::fail("Qt's decoder gives a picture past the bounds the reader accepted");
}

void check_opencv(const std::vector<unsigned char>& bytes) {
  try {
    const cv::Mat image = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
    if (!image.empty() && !within_bounds(image.cols, image.rows))
      quillet::fuzz::fail("OpenCV gives a picture past the bounds the reader accepted");
  } catch (const cv::Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillet;
  // Qt finds its image plugins through the application's library paths.
  static int argc = 1;
  static char name[] = "fuzz_picture_size";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  const std::string bytes = fuzz::text_of(data, size);
  if (!decodable_picture(bytes))
    return 0;
  check_qt(QByteArray(bytes.data(), static_cast<int>(bytes.size())));
  check_opencv(std::vector<unsigned char>(bytes.begin(), bytes.end()));
  return 0;
}
