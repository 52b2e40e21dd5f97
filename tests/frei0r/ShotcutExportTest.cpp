// Shotcut's export, as Shotcut runs it: the project written as Shotcut saves a clip with the
// filter's panel applied (an MLT 7 chain holding the filter, every parameter set by its name),
// handed to `melt -abort xml:PROJECT`. Its frames must be render's of the same values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/PluginDescription.h"
#include "tests/frei0r/Frei0rTestSupport.h"
#include "tests/support/PluginParameters.h"

namespace fractalume::frei0r_tests {
namespace {

std::string quotedAttribute(const std::string& name, const std::string& value) {
    return " " + name + "=\"" + value + "\"";
}

std::string shotcutProject(const std::string& card, const std::string& output) {
    const std::string lastFrame = std::to_string(kFrames - 1);
    std::string project = "<?xml version='1.0'?>\n<mlt LC_NUMERIC=\"C\" version=\"7.12.0\">\n";
    project += "  <profile" + quotedAttribute("width", std::to_string(kWidth)) +
               quotedAttribute("height", std::to_string(kHeight)) +
               " progressive=\"1\" sample_aspect_num=\"1\" sample_aspect_den=\"1\" display_aspect_num=\"16\""
               " display_aspect_den=\"9\" frame_rate_num=\"30\" frame_rate_den=\"1\" colorspace=\"709\"/>\n";
    project += "  <consumer mlt_service=\"avformat\"" + quotedAttribute("target", output) +
               " f=\"rawvideo\" pix_fmt=\"rgb24\" real_time=\"-1\"/>\n";
    project += "  <chain id=\"chain0\"" + quotedAttribute("out", lastFrame) + ">\n";
    project += "    <property name=\"length\">" + std::to_string(kFrames) + "</property>\n";
    project += "    <property name=\"resource\">" + card + "</property>\n";
    project += "    <filter id=\"filter0\"" + quotedAttribute("out", lastFrame) + ">\n";
    project += "      <property name=\"version\">1</property>\n";
    project += "      <property name=\"mlt_service\">frei0r.fractalume</property>\n";
    // The panel sets every parameter, the moved ones and the rest at their defaults.
    for (const host::ParameterInfo& row : test_support::PluginParameters::readFile(tool_tests::ourPlugin())) {
        const std::string name = host::textBeforeNul(row.name);
        double value = row.defaultValue;
        for (const Setting& setting : movingSettings())
            if (setting.name == name)
                value = setting.value;
        project += "      <property name=\"" + name + "\">" + std::to_string(value) + "</property>\n";
    }
    return project + "    </filter>\n  </chain>\n</mlt>\n";
}

TEST(ShotcutExportTest, ProjectWithTheFilterExportsRendersFrames) {
    if (moduleUnderSanitizer())
        GTEST_SKIP() << "an instrumented module cannot load into melt";
    ScratchFolder folder;
    const std::string card = writeCard(folder);
    const std::string project = folder.path("project.mlt"), output = folder.path("out.rgb");
    tool_tests::writeFile(project, shotcutProject(card, output));

    const auto exported = runMelt({"melt", "-quiet", "-abort", "xml:" + project}, output);
    ASSERT_EQ(exported.exitStatus, 0) << exported.err;
    const std::string bytes = tool_tests::readFile(output);
    EXPECT_EQ(firstDifference(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                              renderReference(folder, card, movingSettings())),
              "");
}

}  // namespace
}  // namespace fractalume::frei0r_tests
