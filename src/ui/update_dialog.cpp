#include "ui/update_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "update/update_paths.h"

namespace quillet::ui {

namespace {

// numerator / denominator rounded to the nearest whole number, ties to even.
std::int64_t rounded_quotient(std::int64_t numerator, std::int64_t denominator) {
  std::int64_t quotient = numerator / denominator;
  const std::int64_t twice_rest = 2 * (numerator % denominator);
  if (twice_rest > denominator || (twice_rest == denominator && quotient % 2 != 0))
    ++quotient;
  return quotient;
}

}  // namespace

QString UpdateDialog::mebibytes(std::int64_t bytes) {
  // Whole mebibytes apart from the rest, so no size overflows the tenths.
  const std::int64_t tenths =
      bytes / 1048576 * 10 + rounded_quotient(bytes % 1048576 * 10, 1048576);
  return QString("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

QString UpdateDialog::size_text(std::int64_t bytes) {
  if (bytes <= 0)
    return "未知";
  if (bytes >= 1048576)
    return mebibytes(bytes) + " MB";
  return QString::number(rounded_quotient(bytes, 1024)) + " KB";
}

UpdateDialog::UpdateDialog(const update::UpdateInfo& info, QWidget* parent,
                           std::filesystem::path update_root, update::DownloadSettings settings)
    : QDialog(parent),
      info_(info),
      update_root_(std::move(update_root)),
      settings_(std::move(settings)) {
  setWindowTitle("发现新版本");
  resize(560, 430);
  setMinimumWidth(520);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(26, 22, 26, 20);
  column->setSpacing(12);

  title_label = new QLabel("Quillet " + QString::fromStdString(info.version), this);
  title_label->setObjectName("updateTitle");
  meta_label = new QLabel("当前版本：" + QString::fromStdString(info.current_version) +
                              "    更新包：" + size_text(info.size),
                          this);
  meta_label->setObjectName("updateMeta");
  auto* section = new QLabel("更新内容", this);
  section->setObjectName("updateSection");
  notes_view = new QPlainTextEdit(this);
  notes_view->setObjectName("updateNotes");
  notes_view->setReadOnly(true);
  notes_view->setMinimumHeight(120);
  notes_view->setPlainText(info.notes.empty() ? QString("本次更新包含稳定性与体验优化。")
                                              : QString::fromStdString(info.notes));
  status_label = new QLabel(this);
  status_label->setObjectName("updateStatus");
  status_label->setWordWrap(true);
  progress_bar = new QProgressBar(this);
  progress_bar->setRange(0, 100);
  progress_bar->setTextVisible(true);
  progress_bar->hide();

  auto* row = new QHBoxLayout();
  row->addStretch(1);
  later_button = new QPushButton("稍后", this);
  later_button->setObjectName("updateLater");
  primary_button = new QPushButton("立即更新", this);
  primary_button->setObjectName("updatePrimary");
  row->addWidget(later_button);
  row->addWidget(primary_button);
  connect(later_button, &QPushButton::clicked, this, &UpdateDialog::reject);
  connect(primary_button, &QPushButton::clicked, this, &UpdateDialog::start_download);

  // The version and the failures come from the server: never read as markup.
  for (QLabel* label : {title_label, meta_label, section, status_label})
    label->setTextFormat(Qt::PlainText);
  for (QWidget* widget : std::initializer_list<QWidget*>{title_label, meta_label, section})
    column->addWidget(widget);
  column->addWidget(notes_view, 1);
  column->addWidget(status_label);
  column->addWidget(progress_bar);
  column->addLayout(row);
}

UpdateDialog::~UpdateDialog() {
  let_go_of_worker(true);
}

void UpdateDialog::start_download() {
  if (worker_)
    return;
  const std::filesystem::path target = update::package_path(update_root_, info_.version);
  primary_button->setEnabled(false);
  later_button->setText("取消");
  progress_bar->setRange(0, 0);
  progress_bar->show();
  status_label->setText("正在连接 Gitee，准备下载…");
  worker_ = new update::UpdateDownloader(info_, target, settings_, this);
  connect(worker_, &update::UpdateDownloader::progress, this, &UpdateDialog::on_progress);
  connect(worker_, &update::UpdateDownloader::detail, this, &UpdateDialog::on_detail);
  connect(worker_, &update::UpdateDownloader::finished_ok, this, &UpdateDialog::on_finished);
  connect(worker_, &update::UpdateDownloader::failed, this, &UpdateDialog::on_failed);
  worker_->start();
}

void UpdateDialog::on_progress(int percent) {
  if (progress_bar->maximum() == 0)
    progress_bar->setRange(0, 100);
  progress_bar->setValue(percent);
}

void UpdateDialog::on_detail(qint64 received, qint64 total) {
  if (total != 0)
    status_label->setText("正在下载更新包… " + mebibytes(received) + " / " + mebibytes(total) +
                          " MB");
}

void UpdateDialog::on_finished(const QString& path) {
  let_go_of_worker(false);
  progress_bar->setRange(0, 100);
  progress_bar->setValue(100);
  status_label->setText("下载完成，正在准备更新…");
  emit package_ready(path);
  accept();
}

void UpdateDialog::on_failed(const QString& message) {
  let_go_of_worker(false);
  progress_bar->setRange(0, 100);
  progress_bar->hide();
  status_label->setText("更新失败：" + message);
  primary_button->setEnabled(true);
  later_button->setText("稍后");
}

void UpdateDialog::reject() {
  let_go_of_worker(true);
  QDialog::reject();
}

void UpdateDialog::let_go_of_worker(bool cancel) {
  update::UpdateDownloader* worker = worker_;
  if (!worker)
    return;
  worker_ = nullptr;
  // Whatever it still sends is no longer this dialog's business.
  disconnect(worker, nullptr, this, nullptr);
  if (cancel) {
    worker->cancel();
    worker->wait(1500);
  }
  if (worker->isFinished()) {
    delete worker;
    return;
  }
  worker->setParent(nullptr);
  connect(worker, &QThread::finished, worker, &QObject::deleteLater);
  if (worker->isFinished())
    worker->deleteLater();
}

}  // namespace quillet::ui
