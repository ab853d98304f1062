#pragma once
// Qt's own texts (standard buttons, the file, colour and font dialogs) in
// Japanese, as the rest of the program speaks. They come from Debian's
// qt6-translations-l10n, which puts qtbase_ja.qm in Qt's translations folder.
namespace lumetra::platform {

// Installs the translation into the running application, once; false when
// there is no application yet or the translation is not installed.
bool InstallQtJapanese();

}  // namespace lumetra::platform
