#include "definitions/start_duties.h"

#include <algorithm>
#include <vector>

#include "core/bar_table.h"
#include "core/data_files.h"
#include "core/data_folder.h"
#include "definitions/colour_sets.h"
#include "definitions/default_set.h"
#include "definitions/definition_exchange.h"
#include "platform/file_io.h"
#include "platform/sjis_text.h"
#include "platform/user_prompt.h"

namespace lumetra {

UpgradeChoice OfferLocalUpgrade(const std::string& dataFolder) {
  const std::string file = platform::JoinPath(dataFolder, kDefinitionsFile);
  const std::string backup = platform::JoinPath(dataFolder, kDefinitionsBackupFile);
  TIPlist5& list = NewsList();
  // A refused or empty list is no new set: it must not be offered against,
  // nor saved over the backup that can restore it.
  if (DataFileRefused(file) || list.Count <= 0) return UpgradeChoice::NotOffered;
  UpgradeChoice choice = UpgradeChoice::NotOffered;
  if (platform::FileExists(backup) && ImportDefinitions(backup, kImportCompare)) {
    platform::PromptRequest request;
    request.caption = SJ("ニュース定義ファイルバージョンアップ");
    request.text = SJ("現在の設定を破棄して更新 [はい]  現在の設定を保って更新 [いいえ] 更新しない [キャンセル]");
    request.buttons = platform::PromptButtons::YesNoCancel;
    request.icon = platform::PromptIcon::Warning;
    request.defaultAnswer = platform::PromptAnswer::Yes;
    switch (platform::ShowPrompt(request)) {
      case platform::PromptAnswer::No:
        choice = UpgradeChoice::KeepChoices;
        ImportDefinitions(backup, kImportKeepFlags);
        break;
      case platform::PromptAnswer::Cancel: {
        choice = UpgradeChoice::KeepOld;
        // The previous set comes back only when it loads whole; otherwise the
        // new one stays rather than an empty list.
        TIPlist5 previous;
        if (previous.LoadDefinitions(backup) && previous.Count > 0 && platform::CopyFileAtomically(backup, file)) {
          list.LoadDefinitions(file);
          NoteDataFileLoaded(file);
        }
        break;
      }
      default: choice = UpgradeChoice::TakeNew; break;
    }
    NotifyMenusChanged();
  }
  // After a choice the backup must match what was kept, or the offer would
  // come again; otherwise the shutdown renews it as after every run.
  if (choice != UpgradeChoice::NotOffered && list.SaveDefinitions(file)) CopyBackupNow(file, backup, 0);
  return choice;
}

int MergeColourBackup(const std::string& dataFolder) {
  const std::string file = platform::JoinPath(dataFolder, kColoursFile);
  const std::string backup = platform::JoinPath(dataFolder, kColoursBackupFile);
  TIPlist6& colours = ColourList();
  int merged = 0;
  if (platform::FileExists(backup)) {
    merged = colours.ImportColourSets(backup).imported;
    colours.SaveColourSets(file);
  }
  if (platform::FileExists(platform::JoinPath(dataFolder, kDefinitionsFile)) && platform::FileExists(file))
    CopyBackupNow(file, backup, 1);
  return merged;
}

bool MoveSponsoredToFront(TIPlist5& list, std::vector<int>* newIndexOut) {
  std::vector<int> order;  // new position -> old index
  order.reserve(static_cast<size_t>(std::max(list.Count, 0)));
  for (int i = 0; i < list.Count; ++i)
    if (list[i].Sponsor) order.push_back(i);
  for (int i = 0; i < list.Count; ++i)
    if (!list[i].Sponsor) order.push_back(i);
  bool moved = false;
  for (size_t k = 0; k < order.size(); ++k) moved |= order[k] != static_cast<int>(k);
  if (!moved) return false;

  std::vector<NewsDefinition> records(order.size());
  std::vector<int> newIndex(order.size());
  for (size_t k = 0; k < order.size(); ++k) {
    records[k] = list[order[k]];
    newIndex[static_cast<size_t>(order[k])] = static_cast<int>(k);
  }
  for (size_t k = 0; k < order.size(); ++k) list.Item(static_cast<int>(k)) = records[k];
  auto follow = [&](int& index) {
    if (index >= 0 && index < static_cast<int>(newIndex.size())) index = newIndex[static_cast<size_t>(index)];
  };
  follow(list.CurrentIndex);
  if (list.TracksBars)
    for (int b = 1; b < kBarCount; ++b) follow(bars()[b].Definition);
  if (newIndexOut) *newIndexOut = std::move(newIndex);
  return true;
}

}  // namespace lumetra
