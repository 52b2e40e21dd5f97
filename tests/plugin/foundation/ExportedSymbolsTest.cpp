// Several plugins share a host process: anything the library exports besides its two entry
// points could bind to another plugin's copy of the same name.
#include <set>
#include <string>

#include "tests/plugin/foundation/ElfDynamicSymbols.h"
#include "tests/plugin/foundation/PluginTest.h"

namespace fractalume::foundation {
namespace {

TEST(ExportedSymbolsTest, ExactlyPlugMainAndSetLogCallback) {
    auto symbols = test_support::valueOrFail(readDynamicSymbols(pluginPath()), "dynamic symbols of the plugin");

    std::set<std::string> exported;
    for (const DynamicSymbol& symbol : symbols) {
        if (!symbol.defined || !symbol.global)
            continue;
        exported.insert(symbol.name);
        EXPECT_TRUE(symbol.function) << symbol.name << " is exported but is not a function";
    }
    EXPECT_EQ(exported, (std::set<std::string>{"plugMain", "SetLogCallback"}));
}

}  // namespace
}  // namespace fractalume::foundation
