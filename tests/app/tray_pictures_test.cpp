/*
 * Tests the tray pictures. Each built-in index is drawn at 22 pixels and checked for size,
 * coverage, clear corners and being different from every other picture, except kEmptyImage, which
 * must have no opaque pixel. LoadTrayPictures is then given a Settings whose icon entries hold a
 * readable PNG, a missing file and empty names. Each loaded picture is compared at 16 pixels with
 * either the file's colour or a BuiltInTrayImage index.
 */
#include "app/tray_pictures_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <set>

#include "platform/sjis_text.h"
#include "support/test_support.h"

namespace lumetra {
namespace {

// QApplication keeps references to argc and argv for its whole life, so they are static; only the
// first test in the process creates the instance.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

// Counts pixels with alpha above 200, so anti-aliased edge pixels that are only partly covered are
// not counted.
int OpaquePixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 200;
  return n;
}

TEST(TrayPictures, EveryPictureIsDrawnDistinctlyAndImageSevenIsEmpty) {
  EnsureApplication();
  std::set<QByteArray> seen;
  for (int index = 0; index < kBuiltInImageCount; ++index) {
    QImage image = DrawTrayImage(index, 22);
    ASSERT_EQ(image.size(), QSize(22, 22));
    if (index == kEmptyImage) {
      EXPECT_EQ(OpaquePixels(image), 0);
      continue;
    }
    // A picture fills a good part of the tray slot but leaves its corners clear.
    EXPECT_GT(OpaquePixels(image), 22 * 22 / 3) << index;
    // The top-left pixel stands for the corners: its alpha must stay below 50.
    EXPECT_LT(qAlpha(image.pixel(0, 0)), 50) << index;
    // The raw pixel bytes are the set key, so insert returns false for any picture identical to an
    // earlier index.
    QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    EXPECT_TRUE(seen.insert(bytes).second) << "picture " << index << " repeats another";
  }
}

TEST(TrayPictures, EachPictureFollowsItsModeAndABadFileFallsBack) {
  EnsureApplication();
  test::TempFolder folder;
  // A 16x16 pure red PNG, so the centre pixel (8, 8) of a picture loaded from it is exactly red.
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString(folder / "red.png")));

  Settings s;
  s.MailIcon = {2, platform::Utf8ToSjis(folder / "red.png")};
  s.NoConnectIcon = {2, platform::Utf8ToSjis(folder / "missing.ico")};
  s.NormalIcon = {1, ""};
  s.UrlIcon = {2, ""};
  auto pictures = LoadTrayPictures(s);
  // Looks up a picture by casting the TrayPicture value to an index, and renders it at 16x16 so it
  // can be compared with the built-in pictures at the same size.
  auto at = [&](TrayPicture p) { return pictures[static_cast<size_t>(p)].pixmap(16, 16).toImage(); };
  auto builtIn = [](int index) { return BuiltInTrayImage(index).pixmap(16, 16).toImage(); };
  EXPECT_EQ(at(TrayPicture::NewMail).pixelColor(8, 8), QColor(Qt::red));
  // Mode 2 with a file that does not exist must not give an empty picture: it gives built-in index
  // 3.
  EXPECT_EQ(at(TrayPicture::NotConnected), builtIn(3));  // the file cannot be read
  EXPECT_EQ(at(TrayPicture::Normal), builtIn(kEmptyImage));
  EXPECT_EQ(at(TrayPicture::KeywordHit), builtIn(4));
  EXPECT_EQ(at(TrayPicture::Frame2), builtIn(6));
}

}  // namespace
}  // namespace lumetra
