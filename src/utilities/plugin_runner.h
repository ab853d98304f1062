#pragma once
// RunPlugin through the helper process lumetra-plugin-host: the library is
// loaded there, called with the definition's page cache, and its text comes
// back over a pipe. A plug-in that crashes, hangs past the time limit, lacks
// an export or returns nothing yields no headlines; the program goes on.
#include <optional>
#include <string>

#include "extraction/extraction_hooks.h"

namespace lumetra {

struct PluginLimits {
  // The whole call, start to answer. The parse waits for it, so it is short.
  int timeoutMs = 5000;
};

class HostedPluginRunner : public PluginRunner {
 public:
  // `hostProgram`: the helper's path; empty finds it beside the program or in
  // its libexec folder (core/shipped_files.h).
  explicit HostedPluginRunner(std::string hostProgram = {}, PluginLimits limits = {});

  std::optional<PluginOutput> Run(int index) override;

  // The version text the plug-in of definition `index` gave last (empty
  // when it gave none or a long one); PluginVersion of plugins.h.
  std::string Version(int index) const;
  // Why the last call gave nothing (English, for logs and tests); empty after
  // a call that worked.
  const std::string& LastProblem() const { return problem_; }

 private:
  std::string host_;
  PluginLimits limits_;
  std::string problem_;
};

// The "openurl," of the "descript.txt" in `libraryFolder` (empty when none).
std::string PluginOpenUrl(const std::string& libraryFolder);

}  // namespace lumetra
