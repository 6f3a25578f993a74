#include "file_chooser.hpp"

#include <QDir>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QUrl>

#include <utility>

#include "korvo/support/log.hpp"

namespace korvo::launcher {

std::string file_filter_text(const FileFilter& filter) {
  std::string text = filter.name + " (";
  for (std::size_t i = 0; i < filter.extensions.size(); ++i) text += (i ? " *." : "*.") + filter.extensions[i];
  return text + ")";
}

// Between the picker and its caller: says what a typed path names, and hands the answer on once,
// as a local path of an existing file (anything else is no file), then lets the picker go. Before
// the answer runs, the keyboard goes back where it was when the picker opened: gone with the
// picker, it would be left on the window's content item, which passes no key on to the shell, so
// every key would be dead until a click or Tab.
class FileAnswerRelay : public QObject {
  Q_OBJECT
 public:
  FileAnswerRelay(QObject* parent, FileAnswer answer, std::function<void()> give_keys_back)
      : QObject(parent), answer_(std::move(answer)), give_keys_back_(std::move(give_keys_back)) {}

  // "file" for an existing regular file, "folder" for a folder, "" for anything else.
  Q_INVOKABLE QString kind_of(const QString& path) const {
    std::error_code error;
    const auto status = std::filesystem::status(path.toStdString(), error);
    if (std::filesystem::is_regular_file(status)) return QStringLiteral("file");
    if (std::filesystem::is_directory(status)) return QStringLiteral("folder");
    return {};
  }

 public slots:
  // An empty URL is the cancel; a file that is no longer there leaves the picker open.
  void answered(const QUrl& url) {
    if (!answer_) return;
    std::optional<std::filesystem::path> chosen;
    if (!url.isEmpty()) {
      if (!url.isLocalFile() || kind_of(url.toLocalFile()) != QStringLiteral("file")) return;
      chosen = std::filesystem::path(url.toLocalFile().toStdString());
    }
    FileAnswer answer = std::exchange(answer_, nullptr);
    parent()->deleteLater();
    give_keys_back_();
    answer(std::move(chosen));
  }

 private:
  FileAnswer answer_;
  std::function<void()> give_keys_back_;
};

namespace {

constexpr const char* dialog_url = "qrc:/Korvo/Launcher/FileChooserDialog.qml";

// The launcher's own picker over the whole window, above everything in it; it goes once it has
// answered.
class DialogFileChooser : public FileChooser {
 public:
  void choose(LauncherWindow& root, std::vector<FileFilter> filters, StartFolder start, FileAnswer answer) override {
    QQuickWindow* window = launcher_window_window(root);
    // Where the keys went before: an item that is gone or hidden by then, or the bare content
    // item, leaves them to the root's key scope; so does a dialog that opened under the picker,
    // whose keys are the shell's.
    QPointer<QQuickItem> before = window->activeFocusItem();
    auto give_keys_back = [&root, window, before] {
      launcher_window_hold_keys(root, nullptr);
      if (before && before != window->contentItem() && before->window() == window && before->isVisible() &&
          !root.shell().modal_open())
        before->forceActiveFocus(Qt::PopupFocusReason);
      else
        launcher_window_return_focus(root);
    };
    QQmlComponent component(qmlEngine(window), QUrl(QString::fromLatin1(dialog_url)), QQmlComponent::PreferSynchronous);
    QStringList names;
    QVariantList suffixes;
    for (const FileFilter& filter : filters) {
      names << QString::fromStdString(file_filter_text(filter));
      QStringList kinds;
      for (const std::string& extension : filter.extensions) kinds << QString::fromStdString(extension);
      suffixes << kinds;
    }
    // No start folder of the caller's: the one the launcher was started in.
    const QString folder = start ? QString::fromStdString(start->string()) : QDir::currentPath();
    QQuickItem* content = window->contentItem();
    QObject* dialog = component.createWithInitialProperties(
        {{QStringLiteral("filter_names"), names},
         {QStringLiteral("filter_suffixes"), suffixes},
         {QStringLiteral("start_folder"), QUrl::fromLocalFile(folder)},
         {QStringLiteral("parent"), QVariant::fromValue(content)},
         {QStringLiteral("width"), content->width()},
         {QStringLiteral("height"), content->height()},
         {QStringLiteral("z"), 1000000}});
    auto* item = qobject_cast<QQuickItem*>(dialog);
    if (item == nullptr) {
      log::info("file chooser unavailable: {}", component.errorString().toStdString());
      delete dialog;
      answer(std::nullopt);
      return;
    }
    item->setParent(window);
    auto* relay = new FileAnswerRelay(item, std::move(answer), std::move(give_keys_back));
    item->setProperty("relay", QVariant::fromValue(static_cast<QObject*>(relay)));
    // The picker fills the window whatever size the user gives it.
    QObject::connect(content, &QQuickItem::widthChanged, item, [item, content] { item->setWidth(content->width()); });
    QObject::connect(content, &QQuickItem::heightChanged, item, [item, content] { item->setHeight(content->height()); });
    // It keeps the keys until it answers, whatever opens under it meanwhile.
    launcher_window_hold_keys(root, item);
    item->forceActiveFocus(Qt::PopupFocusReason);
  }
};

std::unique_ptr<FileChooser>& installed_chooser() {
  static std::unique_ptr<FileChooser> chooser;
  return chooser;
}

}  // namespace

FileChooser& file_chooser() {
  static DialogFileChooser dialog;
  if (auto& installed = installed_chooser()) return *installed;
  return dialog;
}

void install_file_chooser(std::unique_ptr<FileChooser> chooser) { installed_chooser() = std::move(chooser); }

const std::vector<FileFilter>& package_file_filters() {
  static const std::vector<FileFilter> filters = {
      {"Android packages", {"apk", "xapk", "apkm", "aab", "esb"}},
      {"APK files", {"apk"}},
      {"XAPK files", {"xapk"}},
      {"APKM files", {"apkm"}},
      {"Android App Bundles", {"aab"}},
      {"External Service Bundles", {"esb"}},
  };
  return filters;
}

void pick_package_file(LauncherWindow& root, FileAnswer answer) {
  // The user's home: the launcher's own working directory means nothing to the user.
  file_chooser().choose(root, package_file_filters(), QDir::homePath().toStdString(), std::move(answer));
}

const FileFilter& extension_bundle_filter() {
  static const FileFilter filter{"Korvo extension bundles", {"zip", "esb"}};
  return filter;
}

void pick_extension_bundle_file(LauncherWindow& root, FileAnswer answer) {
  file_chooser().choose(root, {extension_bundle_filter()}, std::nullopt, std::move(answer));
}

}  // namespace korvo::launcher

#include "file_chooser.moc"
