#include "update/package_download.h"
#include "utils/text.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace quillet::update {

namespace fs = std::filesystem;

namespace {

constexpr qint64 kJoinBlock = 1048576;
constexpr const char* kCancelled = "下载已取消";
constexpr const char* kUnknownFailure = "下载出错：未知错误";

struct DownloadFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Cancelled : DownloadFailure {
  Cancelled() : DownloadFailure(kCancelled) {}
};

// A name no other attempt in this process or another one shares.
std::string attempt_token() {
  static std::atomic<unsigned> counter{0};
  return QString::number(QCoreApplication::applicationPid()).toStdString() + "-" +
         QString::number(QDateTime::currentMSecsSinceEpoch(), 36).toStdString() + "-" +
         std::to_string(++counter);
}

class DownloadLog {
 public:
  explicit DownloadLog(const std::optional<fs::path>& path) : path_(path) {}
  // Errors while logging never affect the download.
  void line(const std::string& message) const {
    if (!path_)
      return;
    std::error_code ignored;
    fs::create_directories(path_->parent_path(), ignored);
    std::ofstream out(*path_, std::ios::app | std::ios::binary);
    out << QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toStdString() << " "
        << message << "\n";
  }

 private:
  std::optional<fs::path> path_;
};

QString native(const fs::path& path) {
  return QString::fromStdString(path.u8string());
}

class Attempt {
 public:
  Attempt(const UpdateInfo& info, const fs::path& target, const DownloadSettings& settings,
          const DownloadEvents& events, const std::atomic<bool>& cancel)
      : info_(info),
        target_(target),
        settings_(settings),
        events_(events),
        cancel_(cancel),
        log_(settings.log_path),
        stem_(target.u8string() + "." + attempt_token()) {
    parts_ = info.package_parts;
    if (parts_.empty())
      parts_.push_back(PackagePart{info.package_url, info.sha256, info.size});
  }

  DownloadOutcome run() {
    DownloadOutcome outcome;
    try {
      std::error_code error;
      fs::create_directories(target_.parent_path(), error);
      if (error)
        throw DownloadFailure(error.message());
      plan_total();
      download_all();
      outcome.ok = true;
    } catch (const std::exception& failure) {
      fail(outcome, failure.what());
    } catch (...) {
      fail(outcome, kUnknownFailure);
    }
    return outcome;
  }

 private:
  void fail(DownloadOutcome& outcome, const std::string& message) const {
    log_.line("failed: " + message);
    remove_files();
    outcome.error = message;
    outcome.cancelled = cancel_.load();
  }

  // The expected total, with every size and the sum checked before use.
  void plan_total() {
    const auto out_of_range = [] { return DownloadFailure("更新包大小超出范围"); };
    if (info_.size < 0)
      throw out_of_range();
    for (const PackagePart& part : parts_) {
      if (part.size < 0 || total_ > INT64_MAX - part.size)
        throw out_of_range();
      total_ += part.size;
    }
    if (total_ == 0)
      total_ = info_.size;
  }

  // The stem is UTF-8: a narrow string made into a path is read in the
  // system's code page on Windows, which cannot hold every folder name.
  fs::path part_path(std::size_t n) const {
    return fs::u8path(stem_ + ".part" + std::to_string(n));
  }
  fs::path joined_path() const { return fs::u8path(stem_ + ".joined"); }

  void enter(const std::string& stage) const {
    if (events_.stage)
      events_.stage(stage);
  }

  void check_cancel() const {
    if (cancel_.load())
      throw Cancelled();
  }

  void download_all() {
    net::HttpClientOptions http = settings_.http;
    http.headers.insert(http.headers.end(),
                        {{"User-Agent",
                          "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, "
                          "like Gecko) Chrome/120.0 Safari/537.36"},
                         {"Referer", settings_.referer},
                         {"Accept", "application/octet-stream,application/zip,*/*"}});
    net::HttpClient client(http);
    log_.line("start version=" + info_.version + " parts=" + std::to_string(parts_.size()) +
              " total=" + std::to_string(total_));
    std::int64_t earlier = 0;
    for (std::size_t n = 1; n <= parts_.size(); ++n)
      earlier += download_part(client, n, earlier);
    enter("join");
    join();
    enter("verify");
    const std::int64_t size = static_cast<std::int64_t>(fs::file_size(joined_path()));
    if (info_.size != 0 && size != info_.size)
      throw DownloadFailure("合并后文件大小不一致：期望 " + std::to_string(info_.size) + "，实际 " +
                            std::to_string(size));
    if (digest_of_joined() != ascii_lower(info_.sha256))
      throw DownloadFailure("完整安装包 SHA256 校验失败");
    if (events_.progress)
      events_.progress(100);
    log_.line("done size=" + std::to_string(size));
    remove_parts();
    enter("finish");
    check_cancel();
    std::error_code error;
    fs::rename(joined_path(), target_, error);
    if (error)
      throw DownloadFailure(error.message());
  }

  // Returns the part's byte count.
  std::int64_t download_part(net::HttpClient& client, std::size_t n, std::int64_t earlier) {
    const PackagePart& part = parts_[n - 1];
    const std::string tag = "part" + std::to_string(n);
    check_cancel();
    log_.line(tag + " request");
    QFile file(native(part_path(n)));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::int64_t received = 0;
    std::string write_error;
    std::string size_error;  // the part or the package ran past its bound
    bool status_logged = false;
    const auto log_status = [&](const net::HttpResponseHead& head) {
      status_logged = true;
      const std::string final_url = head.final_url.substr(0, head.final_url.find('?'));
      log_.line(
          tag + " status=" + std::to_string(head.status) + " final=" + final_url +
          " length=" + (head.content_length ? std::to_string(*head.content_length) : "unknown"));
    };
    const auto on_head = [&](const net::HttpResponseHead& head) {
      log_status(head);
      if (total_ != 0 && events_.detail)
        events_.detail(earlier, total_);
      if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        write_error = file.errorString().toStdString();
        return false;
      }
      return true;
    };
    const auto on_chunk = [&](const char* data, std::size_t size) {
      if (cancel_.load())
        return false;
      if (size == 0)
        return true;
      const std::int64_t now = received + static_cast<std::int64_t>(size);
      size_error = past_bound(n, part, earlier, now);
      if (!size_error.empty())
        return false;
      if (file.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size)) {
        write_error = file.errorString().toStdString();
        return false;
      }
      hash.addData(data, static_cast<int>(size));
      received += static_cast<std::int64_t>(size);
      if (total_ != 0) {
        const std::int64_t done = earlier + received;
        if (events_.detail)
          events_.detail(done, total_);
        if (events_.progress)
          events_.progress(static_cast<int>(std::min<std::int64_t>(99, done * 100 / total_)));
      }
      return true;
    };
    net::HttpRequest request;
    request.url = part.url;
    request.connect_timeout_ms = settings_.connect_timeout_ms;
    request.read_timeout_ms = settings_.read_timeout_ms;
    request.progress_window_ms = settings_.progress_window_ms;
    request.min_progress_bytes = settings_.min_progress_bytes;
    const net::HttpResult result = client.stream(request, on_head, on_chunk, &cancel_);
    if (!status_logged && result.head.status != 0)
      log_status(result.head);
    file.close();
    if (!write_error.empty())
      throw DownloadFailure(write_error);
    check_cancel();
    if (!size_error.empty())
      throw DownloadFailure(size_error);
    // A body cut short of the part's stated size says so, whatever the
    // connection reported when it closed.
    const bool answered = result.head.status >= 200 && result.head.status < 300;
    const bool cut_short = answered && !result.timed_out && part.size != 0 && received < part.size;
    if (!result.ok && !cut_short)
      throw DownloadFailure(result.error);
    if (part.size != 0 && part.size != received)
      throw DownloadFailure("第 " + std::to_string(n) + " 个分卷大小不一致：期望 " +
                            std::to_string(part.size) + "，实际 " + std::to_string(received));
    if (hash.result().toHex().toStdString() != ascii_lower(part.sha256))
      throw DownloadFailure("第 " + std::to_string(n) + " 个分卷 SHA256 校验失败");
    return received;
  }

  // Why `received` bytes of part n are too many, or nothing: a part stops at
  // its stated size; one of unknown size where the package passes its stated
  // size, and at the limit in any case.
  std::string past_bound(std::size_t n, const PackagePart& part, std::int64_t earlier,
                         std::int64_t received) const {
    const std::string number = std::to_string(n);
    if (part.size != 0)
      return received <= part.size
                 ? std::string()
                 : "第 " + number + " 个分卷大小不一致：期望 " + std::to_string(part.size) +
                       "，实际 " + std::to_string(received);
    if (info_.size != 0 && earlier + received > info_.size)
      return "合并后文件大小不一致：期望 " + std::to_string(info_.size) + "，实际 " +
             std::to_string(earlier + received);
    if (received > settings_.unknown_part_limit)
      return "第 " + number + " 个分卷大小未知，已超过上限 " +
             std::to_string(settings_.unknown_part_limit) + " 字节";
    return {};
  }

  void join() {
    QFile out(native(joined_path()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
      throw DownloadFailure(out.errorString().toStdString());
    for (std::size_t n = 1; n <= parts_.size(); ++n) {
      QFile in(native(part_path(n)));
      if (!in.open(QIODevice::ReadOnly))
        throw DownloadFailure(in.errorString().toStdString());
      while (!in.atEnd()) {
        check_cancel();
        const QByteArray block = in.read(kJoinBlock);
        if (block.isEmpty())  // short of the end: a read error
          throw DownloadFailure(in.errorString().toStdString());
        if (out.write(block) != block.size())
          throw DownloadFailure(out.errorString().toStdString());
      }
    }
    if (!out.flush())
      throw DownloadFailure(out.errorString().toStdString());
  }

  std::string digest_of_joined() const {
    QFile in(native(joined_path()));
    if (!in.open(QIODevice::ReadOnly))
      throw DownloadFailure(in.errorString().toStdString());
    return sha256_of(in, [this] { check_cancel(); });
  }

  void remove_parts() const {
    std::error_code ignored;
    for (std::size_t n = 1; n <= parts_.size(); ++n)
      fs::remove(part_path(n), ignored);
  }

  void remove_files() const {
    remove_parts();
    std::error_code ignored;
    fs::remove(joined_path(), ignored);
  }

  const UpdateInfo& info_;
  fs::path target_;
  const DownloadSettings& settings_;
  const DownloadEvents& events_;
  const std::atomic<bool>& cancel_;
  DownloadLog log_;
  std::string stem_;  // UTF-8
  std::vector<PackagePart> parts_;
  std::int64_t total_ = 0;
};

}  // namespace

std::string sha256_of(QIODevice& in, const std::function<void()>& between_blocks) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  while (!in.atEnd()) {
    if (between_blocks)
      between_blocks();
    const QByteArray block = in.read(kJoinBlock);
    // A failed read gives nothing and leaves the device where it was.
    if (block.isEmpty())
      throw DownloadFailure(in.errorString().isEmpty() ? "读取更新包失败"
                                                       : in.errorString().toStdString());
    hash.addData(block);
  }
  return hash.result().toHex().toStdString();
}

DownloadOutcome download_package(const UpdateInfo& info, const fs::path& target,
                                 const DownloadSettings& settings, const DownloadEvents& events,
                                 const std::atomic<bool>& cancel) {
  return Attempt(info, target, settings, events, cancel).run();
}

}  // namespace quillet::update
