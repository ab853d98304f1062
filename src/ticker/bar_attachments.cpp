/*
 * Holds the process-wide attachments in a function-local static built on first use; installing
 * moves the new set in and returns the old.
 */
#include "ticker/bar_attachments.h"

#include <utility>

namespace lumetra {
namespace {

BarAttachments& Attached() {
  static BarAttachments attachments;
  return attachments;
}

}  // namespace

BarAttachments InstallBarAttachments(BarAttachments attachments) {
  BarAttachments previous = std::move(Attached());
  Attached() = std::move(attachments);
  return previous;
}

const BarAttachments& barAttachments() { return Attached(); }

}  // namespace lumetra
