/*
 * Drives the resource manager's sprite loading with files written on the spot and judges it by the
 * returned code, the sprite found under the label and the text of the log. load() writes the
 * content to a file named after the label and loads it; the helpers then read the log back from
 * disk, and header() rebuilds the line that opens the entry for that load. Both managers are
 * singletons, so the fixture starts them before each test and stops them after it. A label must be
 * unique while loaded, which is why the looping tests unload between cases.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Frame.h"
#include "engine/LogManager.h"
#include "engine/ResourceManager.h"
#include "engine/Sprite.h"
#include "tests/presentation/PresentationHelpers.h"

namespace {

using presentation::lastLogEntry;
using presentation::logEntryCount;
using presentation::writeFile;

const std::string SPRITE_DIR = "loader-sprites";

// The log and the resource manager, which is all the sprite loader needs.
class SpriteLoaderTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body but still run TearDown.
    // create_directories accepts a directory that already exists, so leftovers from an earlier run
    // do no harm.
    void SetUp() override {
        std::filesystem::create_directories(SPRITE_DIR);
        ASSERT_EQ(bv::LogManager::getInstance().startUp(false), 0);
        // logEntryCount() and lastLogEntry() open the log file separately while the log manager
        // still holds it, so an entry left in a buffer would be invisible to them and the counts
        // would come out short.
        bv::LogManager::getInstance().setFlush(true);
        ASSERT_EQ(resources().startUp(), 0);
    }

    void TearDown() override {
        resources().shutDown();
        bv::LogManager::getInstance().shutDown();
    }

    static bv::ResourceManager& resources() { return bv::ResourceManager::getInstance(); }

    // Writes the sprite file and loads it under `label`.
    static int load(const std::string& content, const std::string& label = "thing") {
        const std::string path = SPRITE_DIR + "/" + label + ".sprite";
        writeFile(path, content);
        return resources().loadSprite(path, label);
    }

    static std::string header(const std::string& label = "thing") {
        return "loading: " + label + " from: " + SPRITE_DIR + "/" + label + ".sprite\n";
    }
};

struct LoadCase {
    const char* name;
    std::string content;
    // 0 means a sprite was loaded, possibly with complaints in the log; -1 means the load was
    // refused and the label stays unknown.
    int result;
    std::string messages; // the log entry after its "loading: ..." line
};

// Pins down which problems end a load and which are only reported. A bad number, a short row or a
// missing line gives -1. An unknown colour, blank lines before the data, a row that is too long or
// surplus lines still give a sprite, and the entry then closes with "load completed with errors!".
TEST_F(SpriteLoaderTest, ReportsEveryProblemInOneLogEntry) {
    const std::string head = "1\n3\n1\n0\nred\n"; // frame count, width, height, slowdown, colour
    const std::vector<LoadCase> cases = {
        {"plain", head + "abc\n", 0, "successful!"},
        {"no final newline", head + "abc", 0, "successful!"},
        {"hexadecimal frame count", "0x05\n3\n1\n0\nred\nabc\n", -1,
         "load error: invalid frame count of: 0 at line: 0!"},
        {"zero frames", "0\n3\n1\n0\nred\nabc\n", -1,
         "load error: invalid frame count of: 0 at line: 0!"},
        {"frame count past 32 bits", "99999999999\n3\n1\n0\nred\nabc\n", -1,
         "load error: invalid frame count of: -1 at line: 0!"},
        {"signed width", "1\n-3\n1\n0\nred\nabc\n", -1,
         "load error: invalid width of: -1 at line: 1!"},
        {"zero height", "1\n3\n0\n0\nred\nabc\n", -1,
         "load error: invalid height of: 0 at line: 2!"},
        {"fractional slowdown", "1\n3\n1\n1.5\nred\nabc\n", -1,
         "load error: invalid slowdown of: -1 at line: 3!"},
        {"unknown colour", "1\n3\n1\n0\ngrey\nabc\n", 0,
         "load error: no valid color found at line: 4! invalid value: grey\n"
         "load completed with errors!"},
        {"blank lines first", "\n  \t\n" + head + "abc\n", 0,
         "load error: data not started yet at line: 0!\n"
         "load error: data not started yet at line: 1!\n"
         "load completed with errors!"},
        {"row one short", head + "ab\n", -1, "load error: line too short at length: 2 at line: 5!"},
        {"row one long", head + "abcd\n", 0,
         "load error: line too long at length: 4 at line: 5!\nload completed with errors!"},
        {"blank line after the last row", head + "abc\n\n", 0,
         "load error: more lines than neccesary, extra lines: 1 at line: 5!"
         "load completed with errors!"},
        {"three extra lines", head + "abc\nx\n\ny", 0,
         "load error: more lines than neccesary, extra lines: 3 at line: 5!"
         "load completed with errors!"},
        {"empty file", "", -1, "load error: file ended early at line: 0!"},
        {"only blank lines", "\n\n", -1,
         "load error: data not started yet at line: 0!\n"
         "load error: data not started yet at line: 1!\n"
         "load error: file ended early at line: 2!"},
        {"header cut short", "1\n3\n", -1, "load error: file ended early at line: 2!"},
        {"no frame rows", head, -1, "load error: file ended early at line: 5!"},
        {"second frame missing", "2\n3\n1\n0\nred\nabc\n", -1,
         "load error: file ended early at line: 6!"},
        {"transparency keyword", "1\n3\n1\n0\nred\nDEFINE_TRANSPARENCY_CHAR\n.\n.a.\n", 0,
         "successful!"},
        {"transparency character line empty", "1\n3\n1\n0\nred\ndefine_transparency_char\n\nabc\n",
         -1, "load error: no valid transparency character found at line: 6!"},
        {"transparency character line long", "1\n3\n1\n0\nred\ndefine_transparency_char\n..\nabc\n",
         0, "load error: line too long at length: 2 at line: 6!\nload completed with errors!"},
        {"transparency keyword as last line", "1\n3\n1\n0\nred\ndefine_transparency_char\n", -1,
         "load error: file ended early at line: 6!"},
        {"custom colour value missing", "1\n3\n1\n0\ncustom_color\n", -1,
         "load error: file ended early at line: 5!"},
        {"octal custom colour with a 9", "1\n3\n1\n0\ncustom_color\n09\nabc\n", -1,
         "load error: invalid custom color value of: 18446744073709551615 at line: 5!"},
        {"custom colour of all ones", "1\n3\n1\n0\ncustom_color\n#ffffffffffffffff\nabc\n", -1,
         "load error: invalid custom color value of: 18446744073709551615 at line: 5!"},
        {"custom colour past 64 bits", "1\n3\n1\n0\ncustom_color\n0x1ffffffffffffffff\nabc\n", -1,
         "load error: invalid custom color value of: 18446744073709551615 at line: 5!"},
        {"carriage-return line ends", "1\r\n3\r\n1\r\n0\r\nred\r\nabc\r\n", 0,
         "load error: line too long at length: 4 at line: 5!\nload completed with errors!"},
        {"carriage returns with transparency",
         "1\r\n3\r\n1\r\n0\r\nred\r\ndefine_transparency_char\r\n.\r\nabc\r\n", 0,
         "load error: line too long at length: 2 at line: 6!\n"
         "load error: line too long at length: 4 at line: 7!\nload completed with errors!"},
        {"several errors in one entry", "\n1\n3\n1\n0\npink\nabcd\n\n", 0,
         "load error: data not started yet at line: 0!\n"
         "load error: no valid color found at line: 5! invalid value: pink\n"
         "load error: line too long at length: 4 at line: 6!\n"
         "load error: more lines than neccesary, extra lines: 1 at line: 6!"
         "load completed with errors!"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The count before and after shows that a load writes one entry however many problems it
        // meets; comparing only the newest entry would miss an extra one written before it.
        const int entriesBefore = logEntryCount();
        EXPECT_EQ(load(c.content), c.result);
        EXPECT_EQ(logEntryCount(), entriesBefore + 1);
        EXPECT_EQ(lastLogEntry(), header() + c.messages);
        EXPECT_EQ(resources().getSprite("thing") != nullptr, c.result == 0);
        // The result is ignored because the refused cases have nothing to unload. Without this
        // call the next case would be turned away as a duplicate label.
        resources().unloadSprite("thing");
    }
}

// Header lines are read by their first word, ignoring case: "2  frames" is 2 and "Green is the
// colour" is green. The transparency line is the exception, taken as it stands, so a single space
// becomes the transparent character.
TEST_F(SpriteLoaderTest, LoadedSpriteHoldsWhatTheFileSays) {
    ASSERT_EQ(load("2  frames\n3 wide\n2 high\n4\nGreen is the colour\n"
                   "define_transparency_char\n \n"
                   "abc\ndef\n"
                   "ghi\njklX\n"),
              0);
    const bv::Sprite* sprite = resources().getSprite("thing");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getLabel(), "thing");
    EXPECT_EQ(sprite->getFrameCount(), 2);
    EXPECT_EQ(sprite->getWidth(), 3);
    EXPECT_EQ(sprite->getHeight(), 2);
    EXPECT_EQ(sprite->getSlowdown(), 4);
    EXPECT_EQ(sprite->getColor(), bv::GREEN);
    EXPECT_EQ(sprite->getTransparency(), ' ');
    EXPECT_EQ(sprite->getCustomColor(), 0u);
    // Rows are joined without separators, so a 3 x 2 frame is a string of 6 characters. The last
    // row, jklX, is cut to the width and gives jkl.
    EXPECT_EQ(sprite->getFrame(0).getString(), "abcdef");
    EXPECT_EQ(sprite->getFrame(1).getString(), "ghijkl");
    EXPECT_EQ(sprite->getFrame(1).getWidth(), 3);
    EXPECT_EQ(sprite->getFrame(1).getHeight(), 2);
    EXPECT_EQ(lastLogEntry(), header() + "load error: line too long at length: 4 at line: 10!\n"
                                         "load completed with errors!");
}

TEST_F(SpriteLoaderTest, UnknownColourLoadsUndefinedWithoutTransparency) {
    ASSERT_EQ(load("1\n1\n1\n0\ngrey\nx\n"), 0);
    const bv::Sprite* sprite = resources().getSprite("thing");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getColor(), bv::UNDEFINED_COLOR);
    EXPECT_EQ(sprite->getTransparency(), 0);
    EXPECT_EQ(sprite->getFrame(0).getString(), "x");
}

// After the custom_color keyword the value has a line of its own. It is parsed as an unsigned
// 64-bit number in hexadecimal, octal or decimal and then cut to 32 bits; 16711935 is 0x00ff00ff
// written in decimal (255 * 65536 + 255).
TEST_F(SpriteLoaderTest, CustomColourForms) {
    struct ColourCase {
        const char* value;
        unsigned int expected;
    };
    const ColourCase cases[] = {
        {"#00ff00ff", 0x00ff00ffu},
        {"0x00FF00FF", 0x00ff00ffu},
        {"16711935", 0x00ff00ffu},
        {"010", 8u},                         // a leading 0 reads octal
        {"#00ff00", 0x0000ff00u},            // fills from the right
        {"0x1234567800ff00ff", 0x00ff00ffu}, // keeps the low 32 bits
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(load(std::string("1\n1\n1\n0\nCUSTOM_COLOR\n") + c.value + "\nx\n"), 0);
        const bv::Sprite* sprite = resources().getSprite("thing");
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getColor(), bv::CUSTOM_COLOR);
        EXPECT_EQ(sprite->getCustomColor(), c.expected);
        EXPECT_EQ(lastLogEntry(), header() + "successful!");
        resources().unloadSprite("thing");
    }
}

// A refused duplicate has to leave the loaded sprite as it was. By the second load the file on
// disk already says blue, yet the pointer and the red colour must stay the same; only after
// unloading does the label accept the new content.
TEST_F(SpriteLoaderTest, RefusesMissingFileAndDuplicateLabel) {
    EXPECT_EQ(resources().loadSprite(SPRITE_DIR + "/absent.sprite", "absent"), -1);
    EXPECT_EQ(lastLogEntry(), "loading: absent from: " + SPRITE_DIR +
                                  "/absent.sprite\nload error: asset file could not be loaded!");

    ASSERT_EQ(load("1\n1\n1\n0\nred\na\n", "dup"), 0);
    const bv::Sprite* first = resources().getSprite("dup");
    EXPECT_EQ(load("1\n1\n1\n0\nblue\nb\n", "dup"), -1);
    EXPECT_EQ(lastLogEntry(),
              header("dup") + "load error: sprite with the label: \"dup\" already exists!");
    EXPECT_EQ(resources().getSprite("dup"), first);
    EXPECT_EQ(resources().getSprite("dup")->getColor(), bv::RED);

    EXPECT_EQ(resources().unloadSprite("dup"), 0);
    EXPECT_EQ(resources().getSprite("dup"), nullptr);
    EXPECT_EQ(load("1\n1\n1\n0\nblue\nb\n", "dup"), 0);
    EXPECT_EQ(resources().getSprite("dup")->getColor(), bv::BLUE);
}

TEST_F(SpriteLoaderTest, LabelsThatAreNotLoaded) {
    EXPECT_EQ(resources().unloadSprite("nothing"), -1); // none loaded at all
    ASSERT_EQ(load("1\n1\n1\n0\nred\na\n", "a"), 0);
    EXPECT_EQ(resources().unloadSprite("nothing"), -1);
    EXPECT_EQ(resources().getSprite("nothing"), nullptr);
    EXPECT_NE(resources().getSprite("a"), nullptr);
}

TEST_F(SpriteLoaderTest, UnloadMovesTheLastSpriteIntoTheGap) {
    for (const char* label : {"a", "b", "c", "d"}) {
        ASSERT_EQ(load("1\n1\n1\n0\nred\nx\n", label), 0);
    }
    const bv::Sprite* d = resources().getSprite("d");
    EXPECT_EQ(resources().unloadSprite("b"), 0);
    EXPECT_EQ(resources().getSprite("b"), nullptr);
    for (const char* label : {"a", "c", "d"}) {
        ASSERT_NE(resources().getSprite(label), nullptr) << label;
    }
    // The manager may reorder its slots when another label is unloaded, but d must keep its
    // address, or pointers obtained earlier would dangle.
    EXPECT_EQ(resources().getSprite("d"), d);
    EXPECT_EQ(resources().unloadSprite("b"), -1);
}

TEST_F(SpriteLoaderTest, FiveHundredSpritesAtMost) {
    const std::string path = SPRITE_DIR + "/one.sprite";
    writeFile(path, "1\n1\n1\n0\nred\nx\n");
    for (int i = 0; i < bv::MAX_SPRITES; ++i) {
        ASSERT_EQ(resources().loadSprite(path, "s" + std::to_string(i)), 0) << i;
    }
    EXPECT_EQ(resources().loadSprite(path, "one too many"), -1);
    EXPECT_EQ(lastLogEntry(), "loading: one too many from: " + path +
                                  "\nload error: simaltainous sprite limit reached!");
    EXPECT_EQ(resources().getSprite("one too many"), nullptr);
    ASSERT_EQ(resources().unloadSprite("s7"), 0);
    EXPECT_EQ(resources().loadSprite(path, "one too many"), 0);
}

TEST_F(SpriteLoaderTest, ShutDownDestroysSpritesAndRefusesUntilRestarted) {
    ASSERT_EQ(load("1\n1\n1\n0\nred\nx\n"), 0);
    resources().shutDown();
    // Counted after shutDown(), so the comparison below covers just the refused calls. The log
    // manager is still running, which is what makes the missing entry meaningful.
    const int entries = logEntryCount();
    EXPECT_EQ(resources().getSprite("thing"), nullptr);
    EXPECT_EQ(load("1\n1\n1\n0\nred\nx\n"), -1);
    EXPECT_EQ(resources().unloadSprite("thing"), -1);
    EXPECT_EQ(logEntryCount(), entries); // a refused load while stopped logs nothing
    EXPECT_EQ(resources().startUp(), 0);
    EXPECT_EQ(resources().startUp(), -1);
    EXPECT_EQ(resources().getSprite("thing"), nullptr);
    EXPECT_EQ(load("1\n1\n1\n0\nred\nx\n"), 0);
}

// cleanLine() skips leading white space, keeps the first word and lowers its case. A carriage
// return counts as white space, which is why headers with carriage-return line ends load while
// rows, taken unchanged, come out one character too long.
TEST_F(SpriteLoaderTest, HeaderWordsAndNumbers) {
    bv::ResourceManager& r = resources();
    EXPECT_EQ(r.cleanLine("  Hello World"), "hello");
    EXPECT_EQ(r.cleanLine("\t\r\v\fMiXeD\rrest"), "mixed");
    EXPECT_EQ(r.cleanLine(""), "");
    EXPECT_EQ(r.cleanLine(" \t "), "");

    struct NumberCase {
        const char* line;
        const char* prepared;
        int asInt;
        unsigned long long asULong;
    };
    // The largest 64-bit value doubles as the error mark, so 18446744073709551615 cannot be told
    // from a failed parse.
    const unsigned long long invalid = ~0ULL;
    // The two parsers read the same text differently. The int one is decimal only: "0x05" stops at
    // the x and gives 0, which the loader reports as a frame count of 0, and "09" gives 9. The
    // 64-bit one goes by prefix: "0x05" is 5, and "09" is invalid because 9 is no octal digit.
    // 2147483648 is one past the int range, hence -1 there but a valid 64-bit value.
    const NumberCase cases[] = {
        {"42 cells", "42", 42, 42},
        {"  007", "007", 7, 7}, // octal when read as a colour
        {"0x05", "0x05", 0, 5},
        {"#FF", "0xff", 0, 255},
        {"0XaB", "0xab", 0, 0xab},
        {"2147483647", "2147483647", 2147483647, 2147483647ULL},
        {"2147483648", "2147483648", -1, 2147483648ULL},
        {"18446744073709551615", "18446744073709551615", -1, invalid},
        {"99999999999999999999999", "99999999999999999999999", -1, invalid},
        {"09", "09", 9, invalid},
        {"0", "0", 0, 0},
        {"-3", "", -1, invalid},
        {"+3", "", -1, invalid},
        {"1.5", "", -1, invalid},
        {"12a", "", -1, invalid},
        {"#", "", -1, invalid},
        {"0x", "", -1, invalid},
        {"0xg1", "", -1, invalid},
        {"#-1", "", -1, invalid},
        {"", "", -1, invalid},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(r.prepareNumericLine(c.line), c.prepared);
        EXPECT_EQ(r.parseNumericLineInt(c.line), c.asInt);
        EXPECT_EQ(r.parseNumericLineULong(c.line), c.asULong);
    }
}

TEST_F(SpriteLoaderTest, HostileFilesNeverCrashTheLoader) {
    // Cases with NUL bytes pass a length, because a std::string built from the bare literal would
    // end at the first NUL. The huge sizes come with a single short row, so the file contradicts
    // its own header.
    std::vector<std::pair<std::string, std::string>> files = {
        {"nul bytes", std::string("1\n3\n1\n0\nred\na\0c\n", 17)},
        {"nul header", std::string("\0\n\0\n", 4)},
        {"nul colour", std::string("1\n1\n1\n0\nr\0d\nx\n", 14)},
        {"huge frame count", "2147483647\n1\n1\n0\nred\nx\n"},
        {"huge width", "1\n2147483647\n1\n0\nred\nx\n"},
        {"huge height", "1\n1\n2147483647\n0\nred\nx\n"},
        {"huge everything", "2147483647\n2147483647\n2147483647\n2147483647\nred\nx\n"},
        {"long digits", std::string(100000, '9') + "\n1\n1\n0\nred\nx\n"},
        {"long hex colour", "1\n1\n1\n0\ncustom_color\n#" + std::string(100000, 'f') + "\nx\n"},
        {"long row", "1\n3\n1\n0\nred\n" + std::string(1 << 20, 'x') + "\n"},
        {"long header line", std::string(1 << 20, ' ') + "1\n1\n1\n0\nred\nx\n"},
        {"long extra line", "1\n1\n1\n0\nred\nx\n" + std::string(1 << 20, 'y')},
        {"only carriage returns", std::string(1000, '\r')},
        {"carriage returns only as ends", "1\r1\r1\r0\rred\rx\r"},
        {"empty", ""},
        {"one newline", "\n"},
        {"keyword without character", "1\n1\n1\n0\nred\ndefine_transparency_char"},
    };
    // A fixed seed repeats the same inputs on each run with the same standard library; the
    // distributions may map the generator's output differently in another one.
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 20; ++i) {
        std::string bytes(static_cast<std::size_t>(byte(random)) * 16, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(byte(random));
        }
        files.emplace_back("random " + std::to_string(i), bytes);
    }
    // Near-valid files break in more interesting places than pure noise.
    const std::string valid = "2\n3\n2\n1\ncustom_color\n#ff00ffff\ndefine_transparency_char\n.\n"
                              "a.b\n.c.\nd.e\n.f.\n";
    // Characters that mean something to the parser, plus a NUL. The NUL is added as a char because
    // inside the literal it would end the string.
    const std::string alphabet = std::string("\n\r\t #0x9-.") + '\0' + "aZ";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (int i = 0; i < 300; ++i) {
        std::string mutated = valid;
        const int edits = 1 + i % 4;
        for (int e = 0; e < edits && !mutated.empty(); ++e) {
            // Rebuilt for each edit because erasing and inserting change the length. size() - 1
            // would wrap round on an empty string, hence the check in the loop condition.
            std::uniform_int_distribution<std::size_t> at(0, mutated.size() - 1);
            const std::size_t where = at(random);
            switch (byte(random) % 3) {
            case 0:
                mutated[where] = alphabet[pick(random)];
                break;
            case 1:
                mutated.erase(where, 1);
                break;
            default:
                mutated.insert(where, 1, alphabet[pick(random)]);
                break;
            }
        }
        files.emplace_back("mutation " + std::to_string(i), mutated);
    }

    for (const auto& [name, content] : files) {
        SCOPED_TRACE(name);
        const int entriesBefore = logEntryCount();
        const int result = load(content);
        // The right outcome for random bytes is not known in advance, so the loop checks what must
        // hold for either one: a single log entry, opened by the usual header, and a sprite just
        // when the result is 0.
        EXPECT_TRUE(result == 0 || result == -1);
        EXPECT_EQ(logEntryCount(), entriesBefore + 1);
        const std::string entry = lastLogEntry();
        EXPECT_EQ(entry.rfind(header(), 0), 0u);
        const bv::Sprite* sprite = resources().getSprite("thing");
        EXPECT_EQ(sprite != nullptr, result == 0);
        if (sprite != nullptr) {
            // Whatever loaded is consistent: every frame holds width x height characters.
            for (int f = 0; f < sprite->getFrameCount(); ++f) {
                EXPECT_EQ(sprite->getFrame(f).getString().size(),
                          static_cast<std::size_t>(sprite->getWidth()) *
                              static_cast<std::size_t>(sprite->getHeight()));
            }
            EXPECT_EQ(resources().unloadSprite("thing"), 0);
        }
    }
}

// Whether opening a directory as a stream fails at once or only on the first read depends on the
// platform; the log text is left open here.
TEST_F(SpriteLoaderTest, AFileThatIsADirectoryIsRefused) {
    EXPECT_EQ(resources().loadSprite(SPRITE_DIR, "dir"), -1);
    EXPECT_EQ(resources().getSprite("dir"), nullptr);
}

} // namespace
