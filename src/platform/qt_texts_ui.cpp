#include "platform/qt_texts_ui.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace lumetra::platform {

bool InstallQtJapanese() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return false;
  // The translator belongs to the application, so a later application (tests
  // make several) gets its own.
  static const QString kName = QStringLiteral("lumetra-qt-japanese");
  if (application->findChild<QTranslator*>(kName, Qt::FindDirectChildrenOnly)) return true;
  auto* translator = new QTranslator(application);
  translator->setObjectName(kName);
  if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

}  // namespace lumetra::platform
