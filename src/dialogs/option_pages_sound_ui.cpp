// Page 1 音設定: the sound files and read-aloud.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "dialogs/option_pages_ui.h"

namespace lumetra {

// Most controls on page 1 bind straight to settings, but the read-aloud field and sliders are
// moved by the dialog for whichever back-end is chosen.
QWidget* BuildSoundPage(OptionPageBuild& b) {
  QVBoxLayout* column = nullptr;
  QWidget* page = NewPage(1, column);
  Settings& s = b.settings;
  OptionControls& c = b.controls;
  column->addWidget(b.form.Check("音を鳴らす", "BeepGo", s.BeepGo));

  QGridLayout* grid = nullptr;
  QGroupBox* files = NewGroup("再生ファイル", grid);
  // One row per sound: index picks the entry of SoundFileName, mail puts the row among the mail
  // sounds, and shown decides whether it is visible.
  struct SoundRow {
    const char* caption;
    const char* name;
    int index;
    bool mail;
    bool shown;
  };
  // The named, mail and mail-news sounds have no field a user sees; they keep their files.
  const SoundRow rows[] = {{"メール着信時再生ファイル", "SoundFileName2__", 2, true, true},
                           {"メール未着信時再生ファイル", "SoundFileName5__", 5, true, true},
                           {"ニュース更新時再生ファイル", "SoundFileName7", 7, false, true},
                           {"起動時の再生ファイル", "SoundFileName8", 8, false, true},
                           {"更新ニュース表示再生フェイル", "SoundFileName13_", 13, false, true},
                           {"見逃すな表示時再生ファイル", "SoundFileName14_", 14, false, true},
                           {"名指しファイル", "SoundFileName6__", 6, false, false},
                           {"メール用再生ファイル", "SoundFileName11__", 11, true, false},
                           {"メールニュース用再生ファイル", "SoundFileName12__", 12, true, false}};
  int r = 0;
  for (const SoundRow& row : rows) {
    // Each field is bound to SoundFileName[index] even when hidden, so hidden rows load and store
    // their files unchanged.
    FileField f = b.form.File(row.caption, row.name, s.SoundFileName[static_cast<size_t>(row.index)], FileKind::Sound);
    f.edit->setMinimumWidth(300);
    grid->addWidget(f.label, r, 0);
    grid->addWidget(f.edit, r, 1);
    grid->addWidget(f.browse, r, 2);
    // The three widgets of a row share its visibility and, for mail rows, the mail box's enabling.
    for (QWidget* w : {static_cast<QWidget*>(f.label), static_cast<QWidget*>(f.edit), static_cast<QWidget*>(f.browse)}) {
      w->setVisible(row.shown);
      // Hidden mail rows are added too; UpdateDependencies enables mailSounds only while mail
      // checking is on.
      if (row.mail) c.mailSounds.push_back(w);
    }
    ++r;
  }
  grid->setColumnStretch(1, 1);
  column->addWidget(files);

  QGridLayout* voice = nullptr;
  QGroupBox* voiceGroup = NewGroup("読み上げ", voice);
  // Kept for the dialog, which unchecks one back-end box when the other is checked and then swaps
  // the field and sliders.
  c.voice = b.form.Check("ニュースを読み上げ", "VoiceCharactor", s.VoiceCharactor);
  c.softalk = b.form.Check("(Softalk)", "VoiceSoftalk", s.VoiceSoftalk);
  c.bouyomi = b.form.Check("(棒読みちゃん)", "VoiceBouyomi", s.VoiceBouyomi);
  voice->addLayout(Row({c.voice, c.softalk, c.bouyomi}), 0, 0, 1, 4);
  // One field and one pair of sliders serve the chosen back-end; the dialog moves them.
  c.voiceFileLabel = b.form.Label("キャラクターファイル名");
  // Not bound through the form: LoadVoiceControls fills it from the dialog's voice draft and
  // StoreVoiceControls reads it back, for the back-end shown.
  c.voiceFile = new QLineEdit;
  c.voiceFile->setObjectName(QStringLiteral("VoiceFile"));
  c.voiceFileBrowse = b.form.Browse("VoiceFileBrowse");
  b.form.Watch(c.voiceFile);
  voice->addWidget(c.voiceFileLabel, 1, 0);
  voice->addWidget(c.voiceFile, 1, 1, 1, 2);
  voice->addWidget(c.voiceFileBrowse, 1, 3);
  // No range is set here; LoadVoiceControls sets the range and ticks for each back-end.
  c.voiceSpeed = new QSlider(Qt::Horizontal);
  c.voiceSpeed->setObjectName(QStringLiteral("VoiceSpeed"));
  c.voiceSpeed->setTickPosition(QSlider::TicksBelow);
  b.form.Watch(c.voiceSpeed);
  voice->addWidget(b.form.Label("スピード"), 2, 0);
  voice->addLayout(Row({b.form.Label("遅い"), c.voiceSpeed, b.form.Label("速い")}), 2, 1, 1, 3);
  c.voiceVolume = new QSlider(Qt::Horizontal);
  c.voiceVolume->setObjectName(QStringLiteral("VoiceVolume"));
  c.voiceVolume->setTickPosition(QSlider::TicksBelow);
  // The volume range is the same for every back-end, 0 to 100, with a tick every 10.
  c.voiceVolume->setRange(VolumeSliderRange().lo, VolumeSliderRange().hi);
  c.voiceVolume->setTickInterval(10);
  b.form.Watch(c.voiceVolume);
  QLabel* volume = b.form.Label("音量");
  QLabel* low = b.form.Label("小");
  QLabel* high = b.form.Label("大");
  voice->addWidget(volume, 3, 0);
  voice->addLayout(Row({low, c.voiceVolume, high}), 3, 1, 1, 3);
  // UpdateDependencies disables this row for the speaking character, which has no volume.
  c.voiceVolumeRow = {volume, low, c.voiceVolume, high};
  for (QSlider* slider : {c.voiceSpeed, c.voiceVolume}) slider->setMinimumWidth(240);
  voice->addWidget(b.form.Label("声色"), 4, 0);
  // A stored value outside 0..5 selects the first button; choosing a button stores its index.
  voice->addWidget(b.form.Radios("VoiceCharactorType", {"女性1", "女性2", "男性1", "男性2", "ロボット", "中性"},
                                 [&s] { return VoiceTypeButton(s.VoiceCharactorType); },
                                 [&s](int button) { s.VoiceCharactorType = button; }),
                   4, 1, 1, 3);
  voice->addWidget(b.form.Check("ウィンドウを非表示", "VoiceWindow", s.VoiceWindow), 5, 0, 1, 4);
  voice->setColumnStretch(2, 1);
  column->addWidget(voiceGroup);
  column->addStretch(1);
  return page;
}

}  // namespace lumetra
