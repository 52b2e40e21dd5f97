// The descriptions the video editors need before they list the filter, read as the editors read
// them and held against the plugin's own parameter table through plugMain: Kdenlive's effect XML
// (ranges shown as min/max over factor, defaults in the filter's own units) and Shotcut's QML
// folder (its parameter table, one slider each, and the metadata that names the MLT service).
#include <expat.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/PluginDescription.h"
#include "tests/frei0r/Frei0rTestSupport.h"
#include "tests/support/PluginParameters.h"

namespace fractalume::frei0r_tests {
namespace {

using Attributes = std::map<std::string, std::string>;

// The elements of an XML file in document order, with their attributes; the test fails on a
// file that is not well-formed.
struct XmlElement {
    std::string tag;
    Attributes attributes;
};

std::vector<XmlElement> readXmlElements(const std::string& path) {
    std::vector<XmlElement> elements;
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                              &XML_ParserFree);
    XML_SetUserData(parser.get(), &elements);
    XML_SetStartElementHandler(parser.get(), [](void* data, const XML_Char* tag, const XML_Char** attributes) {
        XmlElement element{tag, {}};
        for (const XML_Char** pair = attributes; *pair != nullptr; pair += 2)
            element.attributes[pair[0]] = pair[1];
        static_cast<std::vector<XmlElement>*>(data)->push_back(std::move(element));
    });
    const std::string text = tool_tests::readFile(path);
    if (XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_OK)
        ADD_FAILURE() << path << ":" << XML_GetCurrentLineNumber(parser.get()) << ": "
                      << XML_ErrorString(XML_GetErrorCode(parser.get()));
    return elements;
}

std::string text(const Attributes& attributes, const std::string& key) {
    const auto found = attributes.find(key);
    return found == attributes.end() ? std::string() : found->second;
}

double number(const Attributes& attributes, const std::string& key, double absent) {
    const auto found = attributes.find(key);
    return found == attributes.end() ? absent : std::stod(found->second);
}

std::filesystem::path sourceFile(const std::string& relative) {
    return std::filesystem::path(FRACTALUME_SOURCE_DIR) / relative;
}

class EditorDescriptionsTest : public ::testing::Test {
protected:
    const test_support::PluginParameters plugin = test_support::PluginParameters::readFile(tool_tests::ourPlugin());

    static std::string pluginName(const host::ParameterInfo& row) { return host::textBeforeNul(row.name); }
};

TEST_F(EditorDescriptionsTest, KdenliveXmlGivesEveryParameterOfThePluginWithItsNameRangeAndDefault) {
    const auto elements = readXmlElements(sourceFile("frei0r/kdenlive/frei0r_fractalume.xml").string());
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements.front().tag, "effect");
    EXPECT_EQ(text(elements.front().attributes, "tag"), "frei0r.fractalume");
    EXPECT_EQ(text(elements.front().attributes, "id"), "frei0r.fractalume");

    std::vector<Attributes> parameters;
    for (const XmlElement& element : elements)
        if (element.tag == "parameter")
            parameters.push_back(element.attributes);
    ASSERT_EQ(parameters.size(), plugin.size());
    for (const host::ParameterInfo& row : plugin) {
        const Attributes& described = parameters[row.index];
        SCOPED_TRACE("parameter " + std::to_string(row.index) + " " + pluginName(row));
        EXPECT_EQ(text(described, "name"), pluginName(row));
        EXPECT_EQ(text(described, "type"), "animated");
        // Kdenlive shows min..max and hands the filter the shown value over factor; the default
        // is in the filter's own units.
        const double factor = number(described, "factor", 1);
        EXPECT_DOUBLE_EQ(number(described, "min", 0) / factor, row.minimum());
        EXPECT_DOUBLE_EQ(number(described, "max", 0) / factor, row.maximum());
        EXPECT_DOUBLE_EQ(number(described, "default", -1), row.defaultValue);
    }
}

// parameters.js holds its table as a JSON array after "var parameters =".
nlohmann::json shotcutParameterTable() {
    const std::string text = tool_tests::readFile(sourceFile("frei0r/shotcut/fractalume/parameters.js").string());
    const auto declared = text.find("var parameters = [");
    const auto end = text.find("];", declared);
    if (declared == std::string::npos || end == std::string::npos)
        return nlohmann::json();
    const auto start = text.find('[', declared);
    return nlohmann::json::parse(text.substr(start, end + 1 - start), nullptr, false);
}

TEST_F(EditorDescriptionsTest, ShotcutPanelHasASliderPerParameterOfThePluginWithItsNameRangeAndDefault) {
    const nlohmann::json table = shotcutParameterTable();
    ASSERT_TRUE(table.is_array()) << "parameters.js holds no JSON array after \"var parameters =\"";
    ASSERT_EQ(table.size(), plugin.size());
    for (const host::ParameterInfo& row : plugin) {
        const nlohmann::json& slider = table[row.index];
        SCOPED_TRACE("parameter " + std::to_string(row.index) + " " + pluginName(row));
        EXPECT_EQ(slider.value("name", ""), pluginName(row));
        EXPECT_DOUBLE_EQ(slider.value("minimum", -1.0), row.minimum());
        EXPECT_DOUBLE_EQ(slider.value("maximum", -1.0), row.maximum());
        EXPECT_DOUBLE_EQ(slider.value("default", -1.0), row.defaultValue);
    }
}

TEST_F(EditorDescriptionsTest, ShotcutMetadataNamesTheFilterServiceAndAPanelTheFolderHolds) {
    const std::string folder = sourceFile("frei0r/shotcut/fractalume").string();
    const std::string meta = tool_tests::readFile(folder + "/meta.qml");
    EXPECT_NE(meta.find("type: Metadata.Filter"), std::string::npos) << meta;
    EXPECT_NE(meta.find("mlt_service: 'frei0r.fractalume'"), std::string::npos) << meta;
    EXPECT_NE(meta.find("qml: 'ui.qml'"), std::string::npos) << meta;
    const std::string panel = tool_tests::readFile(folder + "/ui.qml");
    EXPECT_NE(panel.find("import 'parameters.js' as Fractalume"), std::string::npos);
    EXPECT_NE(panel.find("Shotcut.SliderSpinner"), std::string::npos);
}

// The frei0r component installed under a prefix of /usr puts each description in the folder
// where Debian's editor keeps its own (checked on this machine for each editor that is installed).
TEST(EditorInstallTest, Frei0rComponentPutsTheDescriptionsWhereTheEditorsLook) {
    ScratchFolder folder;
    const std::string prefix = folder.path("usr");
    const auto installed = runProgram(
        {FRACTALUME_CMAKE_COMMAND, "--install", FRACTALUME_BUILD_DIR, "--component", "frei0r", "--prefix", prefix});
    ASSERT_EQ(installed.exitStatus, 0) << installed.out << installed.err;

    struct Description {
        std::string file;
        std::string stockExample;  // one of the editor's own descriptions beside ours
    };
    const Description descriptions[] = {
        {"share/kdenlive/effects/frei0r_fractalume.xml", "share/kdenlive/effects/frei0r_pixeliz0r.xml"},
        {"share/shotcut/qml/filters/fractalume/meta.qml", "share/shotcut/qml/filters/glitch/meta.qml"},
        {"share/shotcut/qml/filters/fractalume/ui.qml", "share/shotcut/qml/filters/glitch/ui.qml"},
        {"share/shotcut/qml/filters/fractalume/parameters.js", "share/shotcut/qml/filters/glitch/ui.qml"},
    };
    for (const Description& description : descriptions) {
        SCOPED_TRACE(description.file);
        EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/" + description.file));
        const std::filesystem::path stock = "/usr/" + description.stockExample;
        if (std::filesystem::exists(stock.parent_path().parent_path())) {
            EXPECT_TRUE(std::filesystem::exists(stock)) << "the editor keeps its own elsewhere than " << stock;
        }
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/lib/frei0r-1/fractalume.so"));
}

}  // namespace
}  // namespace fractalume::frei0r_tests
