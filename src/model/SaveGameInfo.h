#pragma once
// One row of a saved-game or map list, and where the file lives.
#include <string>

#include "model/EnumNames.h"

namespace tarnwick::shared::game {

VARDO_ENUM(FilePlaceEnum, Local, DropBox, OneDrive, Tarnwick)

// One row of a saved-game or map list.
struct SaveGameInfo {
  SaveGameInfo(std::string fileName_, std::string title_)
      : fileName(std::move(fileName_)), title(std::move(title_)) {}
  std::string fileName;
  std::string title;
  bool isFolder = false;
  std::string path;
  FilePlaceEnum filePlace = FilePlaceEnum::Local;
};

}  // namespace tarnwick::shared::game
