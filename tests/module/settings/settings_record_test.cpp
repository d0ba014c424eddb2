// The parser of "ajustes.ini" and the volume scale.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "module/settings/settings_record.h"
#include "module/settings/voice_mapping.h"

namespace lorvana {
namespace {

// The record is new on each call, so no value carries over from one case to the next.
SettingsRecord parse(const std::string& text) {
    SettingsRecord record;
    settings_parse_text(text, record);
    return record;
}

// The README's example file: a speed of its own slower than the server's
// normal 50, the full volume whatever the server asks, the word fixes on.
TEST(SettingsParse, TheReadmesExampleIsReadAsItSays) {
    // The example is taken from the README itself: the lines between the first "```ini" and the
    // next "```", both matched exactly. Changing the example's values there means changing the
    // expectations here. A README that cannot be opened, or has no such block, leaves the text
    // empty and stops at the assertion after the loop.
    std::ifstream in(std::string(LORVANA_SOURCE_DIR) + "/README.md");
    std::string line, example;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "```ini") {
            inside = true;
        } else if (inside && line == "```") {
            break;
        } else if (inside) {
            example += line + "\n";
        }
    }
    ASSERT_FALSE(example.empty());
    const SettingsRecord record = parse(example);
    EXPECT_EQ(record.UsarVelocidadePropria, 1);
    EXPECT_EQ(record.Velocidade, 5);
    EXPECT_EQ(record.UsarVolumeProprio, 1);
    EXPECT_EQ(record.Volume, 92);
    EXPECT_EQ(record.FalaMelhorada, 1);
    EXPECT_EQ(record.NumerosPorDigitos, 0);
    // The server asks for rate 0, which alone gives speed 50, and for volume -50. Since server
    // volume 0 gives only 46, a result of 92 shows that the file's own volume was used.
    const VoiceValues quiet_server = voice_values(record, 0, 0, -50);
    EXPECT_LT(quiet_server.speed, voice_values(SettingsRecord(parse("")), 0, 0, 100).speed);
    EXPECT_EQ(quiet_server.volume, 92);
    EXPECT_EQ(quiet_server.options, kOptionFalaMelhorada);
}

TEST(SettingsParse, EmptyTextGivesTheDefaults) {
    const SettingsRecord record = parse("");
    EXPECT_EQ(record.UsarVelocidadePropria, 0);
    EXPECT_EQ(record.Velocidade, 9);
    EXPECT_EQ(record.UsarTomProprio, 0);
    EXPECT_EQ(record.Tom, 65);
    EXPECT_EQ(record.UsarVolumeProprio, 0);
    EXPECT_EQ(record.Volume, 92);
    EXPECT_EQ(record.FalaMelhorada, 0);
    EXPECT_EQ(record.NumerosPorDigitos, 0);
    EXPECT_EQ(record.SepararPalavras, 0);
}

// Every value differs from its default, so a key that was not read would show. "Escala=2" keeps
// the volume at 80 as written; scaled, it would be near 74.
TEST(SettingsParse, EveryKeyIsRead) {
    const SettingsRecord record = parse(
        "UsarVelocidadePropria=1\nVelocidade=30\nUsarTomProprio=1\nTom=40\n"
        "UsarVolumeProprio=1\nVolume=80\nEscala=2\nFalaMelhorada=1\nNumerosPorDigitos=1\n"
        "SepararPalavras=1\n");
    EXPECT_EQ(record.UsarVelocidadePropria, 1);
    EXPECT_EQ(record.Velocidade, 30);
    EXPECT_EQ(record.UsarTomProprio, 1);
    EXPECT_EQ(record.Tom, 40);
    EXPECT_EQ(record.UsarVolumeProprio, 1);
    EXPECT_EQ(record.Volume, 80);
    EXPECT_EQ(record.FalaMelhorada, 1);
    EXPECT_EQ(record.NumerosPorDigitos, 1);
    EXPECT_EQ(record.SepararPalavras, 1);
}

// A line is dropped whole when its key is not spelled exactly, case included, when it has no "=",
// or when its value has no digits or is out of range. Speeds run from 0 to 100, and a switch does
// not accept 2. A "#" needs no comment syntax to work here: it makes the key an unknown one.
TEST(SettingsParse, LinesThatChangeNothing) {
    const char* const ignored[] = {
        "Velocidade=abc",  "Velocidade=101", "velocidade=50",  "Velocidade=-1",
        "Velocidade 50",   "Velocidade=",    "Velocidade=+",   "Velocidade=99999999999999999999",
        "Velo cidade=50",  "=50",            "# Velocidade=50", "Velocidade:=50",
        "UsarVelocidadePropria=2",
    };
    for (const char* line : ignored) {
        const SettingsRecord record = parse(line);
        EXPECT_EQ(record.Velocidade, 9) << line;
        EXPECT_EQ(record.UsarVelocidadePropria, 0) << line;
    }
}

// Blanks around the key and before the value are skipped, and one plus sign is accepted. Digits
// are then read up to the first other character, so "5=6" splits at the first "=" and gives 5.
// Leading zeros do not mean octal: "0050" is 50.
TEST(SettingsParse, SpacingSignsAndTrailingText) {
    const struct {
        const char* text;
        int speed;
    } cases[] = {
        {"Velocidade=50", 50},          {"  \tVelocidade \t=  50", 50}, {"Velocidade=+50", 50},
        {"Velocidade=50 rapido", 50},   {"Velocidade=7x", 7},           {"Velocidade=\t 0", 0},
        {"Velocidade=100", 100},        {"Velocidade=5=6", 5},          {"Velocidade=0050", 50},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.text).Velocidade, c.speed) << c.text;
}

// A carriage return after the digits ends the number like any other character. The last valid line
// wins: 40 replaces 20, but 400 is out of range and leaves the 40 in place.
TEST(SettingsParse, LineEndsAndTheLastValueWin) {
    EXPECT_EQ(parse("Velocidade=20\r\nTom=30\r\n").Tom, 30);
    EXPECT_EQ(parse("Velocidade=20\rTom=30").Velocidade, 20);
    EXPECT_EQ(parse("Velocidade=20\n\n\nVelocidade=40\nVelocidade=400\n").Velocidade, 40);
}

TEST(SettingsParse, TextEndsAtTheFirstNul) {
    // The length is given because a string built from the bare literal would stop at the NUL. It
    // counts 7 + 1 + 14 bytes and the literal's own closing NUL.
    const std::string text("Tom=30\n\0Velocidade=20\n", 23);
    const SettingsRecord record = parse(text);
    EXPECT_EQ(record.Tom, 30);
    EXPECT_EQ(record.Velocidade, 9);
}

TEST(SettingsParse, OnlyTheFirst4095BytesCountAndACutKeyCountsAsWritten) {
    const std::string tail = "Velocidade=100\nTom=10\n";
    // The cut falls after "Velocidade=10".
    const std::string text = std::string(kSettingsFileMaxBytes - 13, '#') + "\n" + tail;
    // With a limit of 4095 this is 4082 "#" characters, a newline and 12 bytes of the tail, so the
    // cut leaves "Velocidade=1".
    ASSERT_EQ(text.substr(0, kSettingsFileMaxBytes).substr(kSettingsFileMaxBytes - 13), "\nVelocidade=1");
    // One "#" fewer lets one more byte in: 4081 + 1 + 13 = 4095, ending in "Velocidade=10". The
    // shortened number is accepted as it stands, and the "Tom" line beyond the cut leaves the
    // default 65.
    const std::string cut_after_ten = std::string(kSettingsFileMaxBytes - 14, '#') + "\n" + tail;
    EXPECT_EQ(parse(text).Velocidade, 1);
    EXPECT_EQ(parse(cut_after_ten).Velocidade, 10);
    EXPECT_EQ(parse(cut_after_ten).Tom, 65);
}

// A file saved with a UTF-8 byte-order mark (Windows Notepad) reads as the
// same file without it, its first line included; the mark counts only at
// the start of the file.
TEST(SettingsParse, AByteOrderMarkAtTheStartIsSkipped) {
    const std::string mark = "\xEF\xBB\xBF";
    for (const std::string& line_end : {std::string("\n"), std::string("\r\n")}) {
        const std::string file = "Velocidade=33" + line_end + "Tom=50" + line_end;
        const SettingsRecord plain = parse(file);
        const SettingsRecord marked = parse(mark + file);
        EXPECT_EQ(marked.Velocidade, 33);
        EXPECT_EQ(marked.Tom, 50);
        EXPECT_EQ(marked.Velocidade, plain.Velocidade);
        EXPECT_EQ(marked.Tom, plain.Tom);
    }
    // A result of 100 proves that the first line was read, since 92 is both the default and the
    // scaled value.
    EXPECT_EQ(parse(mark + "Volume=100\nEscala=2").Volume, 100);
    EXPECT_EQ(parse(mark + "Volume=100").Volume, 92);
    // Not at the start, the mark is a part of its line's key.
    EXPECT_EQ(parse("Tom=50\n" + mark + "Velocidade=33").Velocidade, 9);
    // Only one mark is skipped; a second one becomes part of the first key, which is then unknown.
    EXPECT_EQ(parse(mark + mark + "Velocidade=33").Velocidade, 9);
}

// "Escala" works before or after "Volume", so the scaling has to wait until the whole text is
// read. Values of 2 and 100 keep the volume as written; 1, 0, negative or unreadable ones leave
// the scaling on, where 50 becomes 50 x 92 / 100 = 46. The default 92 is already a scaled value,
// so it is scaled only when a valid "Volume" line has replaced it. Whether "UsarVolumeProprio" is
// set makes no difference.
TEST(SettingsParse, FileVolumeIsScaledUnlessEscalaSaysOtherwise) {
    const struct {
        const char* text;
        int volume;
    } cases[] = {
        {"UsarVolumeProprio=1\nVolume=100", 92},
        {"UsarVolumeProprio=1\nVolume=100\nEscala=100", 100},
        {"Escala=2\nVolume=100", 100},
        {"Volume=100\nEscala=1", 92},
        {"Volume=100\nEscala=0", 92},
        {"Volume=100\nEscala=-3", 92},
        {"Volume=100\nEscala=abc", 92},
        {"Volume=50", 46},
        {"Volume=0", 0},
        {"UsarVolumeProprio=1\nVolume=150", 92},  // ignored: the default is not scaled
        {"Escala=100\nVolume=150", 92},
        {"Volume=100\nVolume=150", 92},           // the valid 100, scaled
        {"escala=100\nVolume=100", 92},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.text).Volume, c.volume) << c.text;
}

// Each test gets a new empty directory, so the settings file does not exist until the test writes
// it.
class SettingsParseFile : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "lvparseXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(SettingsParseFile, ReadsTheFileOrAnswersZeroWithTheDefaults) {
    const std::string path = (dir_ / "ajustes.ini").string();
    SettingsRecord record;
    // The odd value shows that a failed read still overwrites the record with the defaults and
    // does not leave the caller's old contents.
    record.Velocidade = 77;
    EXPECT_EQ(settings_parse(path.c_str(), record), 0);
    EXPECT_EQ(record.Velocidade, 9);

    std::ofstream(path) << "Velocidade=33\nVolume=100\n";
    EXPECT_EQ(settings_parse(path.c_str(), record), 1);
    EXPECT_EQ(record.Velocidade, 33);
    EXPECT_EQ(record.Volume, 92);
}

TEST_F(SettingsParseFile, ReadsOnlyTheFirst4095Bytes) {
    const std::string path = (dir_ / "ajustes.ini").string();
    // The same 4095 bytes count after a byte-order mark as without it.
    for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
        // The padding, newline and "Velocidade=10" make 4081 + 1 + 13 = 4095 bytes, so the last 0
        // is cut off. If the 3 bytes of the mark counted too, the cut would fall right after the
        // key, before its "=", and the speed would stay at 9.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << mark << std::string(kSettingsFileMaxBytes - 14, ' ') << "\nVelocidade=100\n";
        SettingsRecord record;
        EXPECT_EQ(settings_parse(path.c_str(), record), 1);
        EXPECT_EQ(record.Velocidade, 10) << mark.size();
    }
}

}  // namespace
}  // namespace lorvana
