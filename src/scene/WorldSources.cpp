/*
 * Holds the process's one registration record, created on first use with null pointers.
 */
#include "scene/WorldSources.h"

namespace tarnwick::vardo {

WorldSources& Sources() {
  static WorldSources sources;
  return sources;
}

}  // namespace tarnwick::vardo
