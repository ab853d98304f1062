// lumetra-preview: shows tickers with a given colour set and headlines.
//
//   lumetra-preview [--look led|simple|gradation|metallic|skin | --colour-set N]
//                   [--all-looks] [--bars N] [--length PX] [--thickness PX]
//                   [--vertical] [--weather] [--headlines FILE] [--thread-level N]
//                   [--quit-after SECONDS] [--screenshot FILE [--screenshot-after SECONDS]]
//
// --all-looks stacks one bar of each look in a window; --bars N opens N
// separate bars (for measuring). Headline files are UTF-8, one per line.
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "core/settings.h"
#include "platform/qt_texts_ui.h"
#include "platform/sjis_text.h"
#include "ticker/ticker_preview.h"

using namespace lumetra;

namespace {

// Matches the name exactly and case-sensitively against the five look names; on no match it leaves
// look untouched and returns false.
bool LookByName(const QString& name, PreviewLook& look) {
  static const std::pair<const char*, PreviewLook> names[] = {{"led", PreviewLook::Led},
                                                              {"simple", PreviewLook::Simple},
                                                              {"gradation", PreviewLook::Gradation},
                                                              {"metallic", PreviewLook::Metallic},
                                                              {"skin", PreviewLook::Skin}};
  for (const auto& [n, l] : names)
    if (name == QLatin1String(n)) {
      look = l;
      return true;
    }
  return false;
}

// Returns an empty list if the file cannot be opened, and this empty list is then used as is
// rather than the samples. Text mode plus removing '\n' strips line ends; blank lines are skipped,
// and each kept line is converted to Shift-JIS as the tickers expect.
std::vector<std::string> ReadHeadlines(const QString& path) {
  QFile file(path);
  std::vector<std::string> lines;
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return lines;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n'));
    if (!line.isEmpty()) lines.push_back(platform::QStringToSjis(line));
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("lumetra-preview"));
  platform::InstallQtJapanese();
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Shows Lumetra tickers with a colour set and headlines."));
  parser.addHelpOption();
  const QCommandLineOption lookOpt("look", "led, simple, gradation, metallic or skin.", "look", "gradation");
  const QCommandLineOption setOpt("colour-set", "Index of a preset colour set (0-29).", "index");
  const QCommandLineOption allOpt("all-looks", "One bar of each look, stacked.");
  const QCommandLineOption barsOpt("bars", "Number of separate bars (1-6).", "n", "1");
  const QCommandLineOption lengthOpt("length", "Bar length in pixels.", "px", "960");
  const QCommandLineOption thickOpt("thickness", "Bar thickness in pixels.", "px", "21");
  const QCommandLineOption verticalOpt("vertical", "Text runs downwards (side-docked bar).");
  const QCommandLineOption weatherOpt("weather", "Weather headlines with symbols.");
  const QCommandLineOption headlinesOpt("headlines", "UTF-8 file, one headline per line.", "file");
  const QCommandLineOption levelOpt("thread-level", "NewsThreadLevel of the scroll threads.", "n");
  const QCommandLineOption quitOpt("quit-after", "Quit after this many seconds.", "seconds");
  const QCommandLineOption shotOpt("screenshot", "Save a screenshot of the window.", "file");
  const QCommandLineOption shotAfterOpt("screenshot-after", "Seconds before the screenshot.", "seconds", "3");
  parser.addOptions({lookOpt, setOpt, allOpt, barsOpt, lengthOpt, thickOpt, verticalOpt, weatherOpt, headlinesOpt,
                     levelOpt, quitOpt, shotOpt, shotAfterOpt});
  parser.process(app);

  // Set before any preview exists, so every scroll thread started later reads the given level.
  if (parser.isSet(levelOpt)) settings().NewsThreadLevel = parser.value(levelOpt).toInt();
  const std::string skinFolder =
      QStandardPaths::writableLocation(QStandardPaths::TempLocation).toStdString() + "/lumetra-preview";
  std::vector<std::string> headlines =
      parser.isSet(headlinesOpt) ? ReadHeadlines(parser.value(headlinesOpt)) : SampleHeadlines();
  // The weather samples replace the default samples only when no headline file was given; with a
  // file, --weather only switches the display mode.
  if (parser.isSet(weatherOpt) && !parser.isSet(headlinesOpt))
    headlines = {SJ(" 天気予報 "), SJ("12日 晴｜曇 20％ 18℃ 9℃　"), SJ("13日 曇→雨 60％ 15℃ 10℃　"),
                 SJ("14日 雨：雪 80％ 6℃ 1℃　"), SJ("15日 晴 10％ 16℃ 5℃　")};

  ColourSet set{};
  PreviewLook look = PreviewLook::Gradation;
  // --colour-set wins over --look, so the look name is then neither checked nor used.
  if (parser.isSet(setOpt)) {
    TIPlist6 presets;
    presets.BuildPresetColourSets();
    set = presets[parser.value(setOpt).toInt()];
  } else if (!LookByName(parser.value(lookOpt), look)) {
    qCritical("unknown look: %s", qPrintable(parser.value(lookOpt)));
    return 2;
  } else {
    set = PreviewColourSet(look, skinFolder);
  }

  const int length = parser.value(lengthOpt).toInt();
  const int thickness = parser.value(thickOpt).toInt();
  std::vector<std::unique_ptr<TickerPreview>> separate;
  std::unique_ptr<QWidget> window;
  // Every preview gets the same headlines, modes and size; Start comes last, after all of them are
  // set.
  auto setUp = [&](TickerPreview* p, const ColourSet& s) {
    p->SetColourSet(s);
    p->SetHeadlines(headlines);
    p->SetWeatherMode(parser.isSet(weatherOpt));
    p->SetVertical(parser.isSet(verticalOpt));
    p->SetBarSize(length, thickness);
    p->Start();
  };

  // --all-looks ignores --colour-set and --bars: each of the five looks gets its own preview
  // colour set, numbered 0 to 4, inside one window.
  if (parser.isSet(allOpt)) {
    window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Lumetra preview"));
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    const PreviewLook looks[] = {PreviewLook::Led, PreviewLook::Simple, PreviewLook::Gradation,
                                 PreviewLook::Metallic, PreviewLook::Skin};
    int number = 0;
    for (PreviewLook l : looks) {
      auto* p = new TickerPreview(number++, window.get());
      setUp(p, PreviewColourSet(l, skinFolder));
      // Freezes the size that SetBarSize produced, so the vertical layout cannot stretch or shrink
      // the bars.
      p->setFixedSize(p->size());
      layout->addWidget(p);
    }
    window->show();
  } else {
    // Limits the bar count to 1..6: "--bars 10" gives 6, and a non-number parses as 0 and gives 1.
    const int count = std::clamp(parser.value(barsOpt).toInt(), 1, 6);
    int y = 0;
    for (int i = 0; i < count; ++i) {
      auto p = std::make_unique<TickerPreview>(i);
      p->setWindowFlag(Qt::FramelessWindowHint);
      setUp(p.get(), set);
      p->move(0, y);
      // Horizontal bars stack downwards with a 2 px gap, so with height 21 they sit at y = 0, 23,
      // 46. Vertical bars only step 2 px each time and mostly overlap.
      y += (parser.isSet(verticalOpt) ? 0 : p->height()) + 2;
      p->show();
      separate.push_back(std::move(p));
    }
  }

  if (parser.isSet(shotOpt)) {
    const QString file = parser.value(shotOpt);
    // The delay is seconds times 1000: the default "3" gives 3000 ms and "0.5" gives 500 ms. The
    // file path is captured by value, and everything else by reference, since it lives in main
    // until exec returns.
    QTimer::singleShot(static_cast<int>(parser.value(shotAfterOpt).toDouble() * 1000), [&, file] {
      // Grabs the stacked window if there is one, otherwise the first separate bar. The list is
      // never empty here, because the count is at least 1.
      QWidget* shown = window ? window.get() : separate.front().get();
      const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(shown->winId());
      if (!shot.save(file)) qCritical("could not save %s", qPrintable(file));
      // With --quit-after set, quitting is left to that timer; otherwise the program ends once the
      // shot is saved or has failed.
      if (!parser.isSet(quitOpt)) QApplication::quit();
    });
  }
  if (parser.isSet(quitOpt))
    QTimer::singleShot(static_cast<int>(parser.value(quitOpt).toDouble() * 1000), [] { QApplication::quit(); });
  const int rc = app.exec();
  // Tears the previews down in a fixed order, separate bars first and then the stacked window,
  // while the application object still exists.
  separate.clear();
  window.reset();
  return rc;
}
