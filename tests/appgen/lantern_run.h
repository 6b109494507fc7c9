// The example kit (examples/kits/lantern) as the tests of the hosts run it: LanternInUse reads
// the folder into this process and makes it the active kit, so that the headless runs a host
// is compared with are runs of that kit, and gives the built-in kit back when it goes.
// LanternScript is a whole run of that kit, with a checkpoint at every page.
#pragma once

#include <string>
#include <vector>

#include "appgen/kit.h"
#include "appgen/kit_reader.h"
#include "tests/appgen/appgen_run.h"

namespace appgen_test {

inline std::string LanternFolder() {
    return std::string(TAVIK_SOURCE_DIR) + "/examples/kits/lantern";
}

class LanternInUse {
  public:
    LanternInUse() {
        loaded_ = appgen::LoadKitFolder(LanternFolder().c_str(), storage_, problem_);
        if (loaded_) appgen::UseKit(storage_.kit);
    }
    ~LanternInUse() { appgen::UseKit(appgen::kBuiltInKit); }
    LanternInUse(const LanternInUse&) = delete;
    LanternInUse& operator=(const LanternInUse&) = delete;
    bool loaded() const { return loaded_; }
    std::string problem() const { return appgen::KitProblemText(LanternFolder(), problem_); }

  private:
    static inline appgen::KitStorage storage_{};
    appgen::KitProblem problem_{};
    bool loaded_ = false;
};

// Checkpoints on the general page, the menu, the Artist section's second field, the menu
// again, the menu after the Sysop section, and the final page; then the key that ends the run.
inline KeyScript LanternScript(std::vector<KeyScript>& checkpoints) {
    KeyScript keys;
    keys.type("LANTERN.TXT").enter();
    checkpoints.push_back(keys);
    keys.type("Jo").enter().enter(4);
    checkpoints.push_back(keys);
    keys.ext(kDown, 1).enter().type("Pen").enter();
    checkpoints.push_back(keys);
    keys.enter(2);
    checkpoints.push_back(keys);
    keys.enter().type("Attic").enter().enter(2);
    checkpoints.push_back(keys);
    keys.ext(kDown, 2).enter();
    checkpoints.push_back(keys);
    return keys.type("x");
}

} // namespace appgen_test
