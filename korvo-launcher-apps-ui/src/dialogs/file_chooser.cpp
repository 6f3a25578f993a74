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

// Hands the dialog's answer on once, as a local path (anything else is no file), then lets the
// dialog go. Before the answer runs, the keyboard goes back where it was when the dialog opened:
// the dialog, closing, leaves it on the window's content item, which passes no key on to the
// shell, so every key would be dead until a click or Tab.
class FileAnswerRelay : public QObject {
  Q_OBJECT
 public:
  FileAnswerRelay(QObject* dialog, FileAnswer answer, std::function<void()> give_keys_back)
      : QObject(dialog), answer_(std::move(answer)), give_keys_back_(std::move(give_keys_back)) {}

 public slots:
  void answered(const QUrl& url) {
    if (!answer_) return;
    FileAnswer answer = std::exchange(answer_, nullptr);
    parent()->deleteLater();
    give_keys_back_();
    if (url.isLocalFile())
      answer(std::filesystem::path(url.toLocalFile().toStdString()));
    else
      answer(std::nullopt);
  }

 private:
  FileAnswer answer_;
  std::function<void()> give_keys_back_;
};

namespace {

constexpr const char* dialog_url = "qrc:/Korvo/Launcher/FileChooserDialog.qml";

// QtQuick.Dialogs' FileDialog over the launcher's window; it goes once it has answered.
class DialogFileChooser : public FileChooser {
 public:
  void choose(LauncherWindow& root, std::vector<FileFilter> filters, StartFolder start, FileAnswer answer) override {
    QQuickWindow* window = launcher_window_window(root);
    QQmlComponent component(qmlEngine(window), QUrl(QString::fromLatin1(dialog_url)), QQmlComponent::PreferSynchronous);
    QStringList name_filters;
    for (const FileFilter& filter : filters) name_filters << QString::fromStdString(file_filter_text(filter));
    QVariantMap properties{{QStringLiteral("nameFilters"), name_filters},
                           {QStringLiteral("parentWindow"), QVariant::fromValue(window)}};
    if (start) properties.insert(QStringLiteral("currentFolder"), QUrl::fromLocalFile(QString::fromStdString(start->string())));
    QObject* dialog = component.createWithInitialProperties(properties);
    if (dialog == nullptr) {
      log::info("file chooser unavailable: {}", component.errorString().toStdString());
      answer(std::nullopt);
      return;
    }
    dialog->setParent(window);
    // Where the keys went before: an item that is gone or hidden by then, or the bare content
    // item, leaves them to the root's key scope.
    QPointer<QQuickItem> before = window->activeFocusItem();
    auto give_keys_back = [&root, window, before] {
      if (before && before != window->contentItem() && before->window() == window && before->isVisible())
        before->forceActiveFocus(Qt::PopupFocusReason);
      else
        launcher_window_return_focus(root);
    };
    auto* relay = new FileAnswerRelay(dialog, std::move(answer), std::move(give_keys_back));
    QObject::connect(dialog, SIGNAL(answered(QUrl)), relay, SLOT(answered(QUrl)));
    QMetaObject::invokeMethod(dialog, "open");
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
