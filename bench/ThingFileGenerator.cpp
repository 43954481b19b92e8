#include "bench/ThingFileGenerator.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string_view>

namespace {

constexpr std::uint64_t Seed = 0x5175696c6c6d6572;  // fixed: every run writes the same bytes
constexpr std::size_t FlushSize = 1 << 20;
// Lies above the signed 64-bit range, so UIDs must stay unsigned; 2^41 values remain before the
// count would wrap to 0.
constexpr std::uint64_t FirstUid = 18446741874686296064ull;

// mt19937_64 is the same everywhere; the standard distributions are not, so draws are done here.
class Random {
  public:
    Random() : engine_(Seed) {}
    // n must not be 0. Each call takes one engine value.
    std::uint64_t below(std::uint64_t n) { return engine_() % n; }
    // chance(12) is true for the draws 0 to 11 out of 0 to 99.
    bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }
    double between(double low, double high) {
        // The top 53 bits, as many as a double holds exactly, times 2^-53 give a fraction from 0
        // up to but not including 1, which is then stretched over low to high.
        return low + (high - low) * static_cast<double>(engine_() >> 11) * 0x1.0p-53;
    }
    template <typename T, std::size_t N>
    const T& pick(const std::array<T, N>& items) {
        return items[below(N)];
    }

  private:
    std::mt19937_64 engine_;
};

enum class Extra {
    None,
    Creature,
    DeadCreature,
    Building,
    HolySite,
    Switch,
    SlidingBlock,
    SoundEmitter,
    TrackNode,
    Village
};

struct ThingKind {
    std::string_view type;
    int weight;  // share in a level, out of the sum of all weights
    // Each slot is equally likely, so a name listed twice, as TRACK_NODE is, comes up in half the
    // draws.
    std::array<std::string_view, 4> definitions;
    Extra extra;
};

// Weighted like an outdoor level: mostly scenery objects, then creatures, markers and paths.
constexpr std::array<ThingKind, 13> Kinds = {{
    {"Object",
     38,
     {"OBJECT_BARREL", "OBJECT_TREE_OAK_LARGE", "OBJECT_ROCK_MOSSY_02", "OBJECT_FENCE_WOOD"},
     Extra::None},
    {"AICreature",
     13,
     {"CREATURE_BANDIT", "CREATURE_VILLAGER_FARMER", "CREATURE_WOLF_GREY", "CREATURE_GUARD_TOWN"},
     Extra::Creature},
    {"Marker",
     10,
     {"MARKER_BASIC", "MARKER_CAMERA_POINT", "MARKER_SPAWN_POINT", "MARKER_REGION_ENTRY"},
     Extra::None},
    {"TrackNode",
     8,
     {"TRACK_NODE", "TRACK_NODE", "TRACK_NODE_PATROL", "TRACK_NODE_CART"},
     Extra::TrackNode},
    {"Building",
     7,
     {"BUILDING_HOUSE_SMALL", "BUILDING_BARN", "BUILDING_TAVERN", "BUILDING_MILL_WATER"},
     Extra::Building},
    {"Sound Emitter",
     6,
     {"SOUND_EMITTER_BIRDS_DAY", "SOUND_EMITTER_RIVER", "SOUND_EMITTER_WIND", "SOUND_EMITTER_FIRE"},
     Extra::SoundEmitter},
    {"Thing",
     5,
     {"THING_GENERIC", "THING_CAMERA_TARGET", "THING_LIGHT_TORCH", "THING_LIGHT_LANTERN"},
     Extra::None},
    {"Dead Creature",
     3,
     {"CREATURE_BANDIT", "CREATURE_WOLF_GREY", "CREATURE_VILLAGER_FARMER", "CREATURE_SKELETON"},
     Extra::DeadCreature},
    {"Switch",
     3,
     {"SWITCH_PRESSURE_PLATE", "SWITCH_TRIGGER_REGION", "SWITCH_PRESSURE_PLATE", "SWITCH_BELL"},
     Extra::Switch},
    {"Physical Switch",
     2,
     {"SWITCH_LEVER_IRON", "SWITCH_LEVER_WOOD", "SWITCH_WHEEL", "SWITCH_CHAIN"},
     Extra::Switch},
    {"Sliding Block",
     2,
     {"OBJECT_SLIDING_DOOR_STONE", "OBJECT_SLIDING_WALL", "OBJECT_PORTCULLIS", "OBJECT_DRAWBRIDGE"},
     Extra::SlidingBlock},
    {"Holy Site",
     1,
     {"HOLY_SITE_SHRINE", "HOLY_SITE_TEMPLE", "HOLY_SITE_STANDING_STONE", "HOLY_SITE_SHRINE"},
     Extra::HolySite},
    {"Village",
     2,
     {"VILLAGE_FARMSTEAD", "VILLAGE_HAMLET", "VILLAGE_TOWN_MARKET", "VILLAGE_FISHING"},
     Extra::Village},
}};

constexpr std::array<std::string_view, 8> RegionNames = {
    "Oakmere",   "Greyfen",   "Tallow_Cross", "Brindle_Hollow",
    "Saltmarsh", "Westwatch", "Harrow_Vale",  "Cinder_Ridge"};
constexpr std::array<std::string_view, 6> ScriptNames = {"AmbushAtTheFord",  "MillerWantsGrain",
                                                         "GuardPatrolNight", "BellRingsAtDawn",
                                                         "OpenTheOldGate",   "HeroEntersVillage"};
constexpr std::array<std::string_view, 4> Personalities = {
    "PERSONALITY_AGGRESSIVE", "PERSONALITY_TIMID", "PERSONALITY_NEUTRAL", "PERSONALITY_LOYAL"};
constexpr std::array<std::string_view, 4> Sounds = {"SND_BIRDS_MORNING", "SND_WATER_FLOW_SMALL",
                                                    "SND_WIND_HOWL", "SND_FIRE_CRACKLE"};
constexpr std::array<std::string_view, 4> EditorComments = {
    "placed by hand", "check height after terrain pass", "moved for quest path",
    "keep clear of road"};

// Writes one thing file to a stream it neither opens nor closes. Calls go down from file to
// section to thing to block, and all text enters the buffer through line().
class ThingFileWriter {
  public:
    // line() flushes as soon as the buffer reaches FlushSize, so it overshoots by less than one
    // line; the extra 4096 bytes take that up without a new allocation.
    explicit ThingFileWriter(std::FILE* out) : out_(out) { buffer_.reserve(FlushSize + 4096); }

    std::size_t write(std::size_t targetBytes) {
        line("Version 2;");
        line("");
        // Buffered bytes count as written, so the stopping point does not depend on when a flush
        // happens. A target of 0 still gives one section, with no things in it.
        for (int section = 0; written_ + buffer_.size() < targetBytes || section == 0; ++section) {
            writeSection(section, targetBytes);
        }
        flush();
        return written_;
    }

  private:
    void writeSection(int section, std::size_t targetBytes) {
        std::string name(RegionNames[static_cast<std::size_t>(section) % RegionNames.size()]);
        name += '_';
        // Section 0 is Oakmere_01, section 7 Cinder_Ridge_01 and section 8 Oakmere_02. The 8 is
        // the length of RegionNames; the two must change together or the numbering goes wrong.
        appendNumber(name, static_cast<std::uint64_t>(section / 8 + 1), 2);
        line("XXXSectionStart " + name + ";");
        line("");
        // Sections hold a few hundred to a few thousand things, but stop with the file.
        const std::uint64_t things = 300 + random_.below(2700);
        // The size is checked between things, never within one, so the last thing is whole and its
        // section is still closed after it.
        for (std::uint64_t i = 0; i < things && written_ + buffer_.size() < targetBytes; ++i) {
            writeThing();
            line("");
        }
        line("XXXSectionEnd;");
        line("");
    }

    void writeThing() {
        const ThingKind& kind = pickKind();
        line("NewThing " + std::string(kind.type) + ";");
        line("Player 4;");
        // The counter moves on before the extra block is written, so in there nextUid_ is already
        // the UID of the following thing.
        line("UID " + std::to_string(nextUid_++) + ";");
        line("DefinitionType \"" + std::string(random_.pick(kind.definitions)) + "\";");
        if (random_.chance(12)) {
            line("ScriptName " + std::string(random_.pick(ScriptNames)) + ";");
            line("ScriptData \"" + std::string(random_.pick(RegionNames)) + "\";");
        } else {
            line("ScriptName NULL;");
            line("ScriptData \"\";");
        }
        line(random_.chance(5) ? "ThingGamePersistent TRUE;" : "ThingGamePersistent FALSE;");
        line(random_.chance(10) ? "ThingLevelPersistent TRUE;" : "ThingLevelPersistent FALSE;");
        writePhysics();
        writeExtra(kind.extra);
        writeEditor();
        line("EndThing;");
    }

    // Picks a kind by its share of the weights, taking each weight off the draw while walking the
    // table. The weights sum to 100; a draw of 52 passes Object (52 - 38 = 14) and AICreature (14
    // - 13 = 1) and stops at Marker, as 1 < 10. The draw is below the total, so the loop always
    // finds a kind.
    const ThingKind& pickKind() {
        int total = 0;
        for (const ThingKind& kind : Kinds) total += kind.weight;
        auto draw = static_cast<int>(random_.below(static_cast<std::uint64_t>(total)));
        for (const ThingKind& kind : Kinds) {
            if (draw < kind.weight) return kind;
            draw -= kind.weight;
        }
        return Kinds.front();
    }

    void writePhysics() {
        line("StartCTCPhysicsStandard;");
        number("PositionX", random_.between(-2000.0, 2000.0), 3);
        number("PositionY", random_.between(-2000.0, 2000.0), 3);
        number("PositionZ", random_.between(0.0, 120.0), 3);
        if (random_.chance(60)) {
            // A unit vector in the ground plane; sqrt rounds the same everywhere, sin and cos do
            // not.
            const double x = random_.between(-1.0, 1.0);
            // x lies between -1 and 1, so the root is never of a negative number; x = 0.6 gives y
            // = 0.8.
            const double y = std::sqrt(1.0 - x * x);
            number("RHSetForwardX", x, 6);
            // The root covers only the half circle with y at or above 0; the random sign adds the
            // other half.
            number("RHSetForwardY", random_.chance(50) ? y : -y, 6);
            number("RHSetForwardZ", 0.0, 6);
            number("RHSetUpX", 0.0, 6);
            number("RHSetUpY", 0.0, 6);
            number("RHSetUpZ", 1.0, 6);
        }
        line("EndCTCPhysicsStandard;");
    }

    // Each lambda given to block() runs at once, between the start and end lines, so its draws and
    // lines keep their place in the sequence. Extra::None draws and writes nothing.
    void writeExtra(Extra extra) {
        switch (extra) {
            case Extra::None:
                return;
            case Extra::Creature:
                block("AIBrain", [&] {
                    line("Personality \"" + std::string(random_.pick(Personalities)) + "\";");
                    number("WanderRadius", random_.between(2.0, 40.0), 3);
                    line(random_.chance(30) ? "SleepsAtNight TRUE;" : "SleepsAtNight FALSE;");
                });
                return;
            case Extra::DeadCreature:
                block("Corpse", [&] { number("DecayTime", random_.between(30.0, 600.0), 1); });
                return;
            case Extra::Building:
                block("Building", [&] {
                    // Can be any UID from the first up to nextUid_ itself: an earlier thing, this
                    // building, or the thing after it.
                    line("OwnerUID " +
                         std::to_string(FirstUid + random_.below(nextUid_ - FirstUid + 1)) + ";");
                    line(random_.chance(25) ? "DoorsLocked TRUE;" : "DoorsLocked FALSE;");
                });
                return;
            case Extra::HolySite:
                block("HolySite", [&] { integer("Followers", random_.below(200)); });
                return;
            case Extra::Switch:
                block("Switch", [&] {
                    line("Triggered FALSE;");
                    // One of the 50 UIDs after this thing's; near the end of the file that can be
                    // one no thing gets.
                    line("TargetUID " + std::to_string(nextUid_ + random_.below(50)) + ";");
                    line(random_.chance(50) ? "ResetOnLeave TRUE;" : "ResetOnLeave FALSE;");
                });
                return;
            case Extra::SlidingBlock:
                block("SlidingBlock", [&] {
                    number("SlideDistance", random_.between(1.0, 8.0), 3);
                    number("SlideSpeed", random_.between(0.1, 2.0), 3);
                });
                return;
            case Extra::SoundEmitter:
                block("SoundEmitter", [&] {
                    line("SoundName \"" + std::string(random_.pick(Sounds)) + "\";");
                    number("Radius", random_.between(5.0, 60.0), 3);
                    number("Volume", random_.between(0.2, 1.0), 3);
                });
                return;
            case Extra::TrackNode:
                block("TrackNode", [&] {
                    // The UID of whatever thing is written next, of any kind; on the last thing of
                    // the file it names none.
                    line("NextNodeUID " + std::to_string(nextUid_) + ";");
                    // The range is drawn from only when the first draw fails, so a node uses one
                    // or two engine values here.
                    number("WaitTime", random_.chance(70) ? 0.0 : random_.between(1.0, 30.0), 3);
                });
                return;
            case Extra::Village:
                block("Village", [&] {
                    line("VillageName \"" + std::string(random_.pick(RegionNames)) + "\";");
                    integer("Population", 8 + random_.below(60));
                    line(random_.chance(50) ? "HasMarket TRUE;" : "HasMarket FALSE;");
                });
                return;
        }
    }

    // The start and end lines are written even when neither draw puts anything between them, as
    // happens for about 74 things in 100.
    void writeEditor() {
        line("StartCTCEditor;");
        if (random_.chance(20)) integer("EditorLayer", random_.below(6));
        if (random_.chance(8)) {
            line("EditorComment \"" + std::string(random_.pick(EditorComments)) + "\";");
        }
        line("EndCTCEditor;");
    }

    template <typename Body>
    void block(std::string_view name, Body body) {
        line("StartCTC" + std::string(name) + ";");
        body();
        line("EndCTC" + std::string(name) + ";");
    }

    void number(std::string_view key, double value, int decimals) {
        std::array<char, 64> digits{};
        // to_chars ignores the locale, so the decimal point is a dot everywhere. The values passed
        // here need at most 9 characters, as in -1999.999, well within the 64 available.
        const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                          std::chars_format::fixed, decimals);
        std::string text(key);
        text += ' ';
        text.append(digits.data(), result.ptr);
        text += ';';
        line(text);
    }

    void integer(std::string_view key, std::uint64_t value) {
        line(std::string(key) + " " + std::to_string(value) + ";");
    }

    static void appendNumber(std::string& text, std::uint64_t value, std::size_t width) {
        std::string digits = std::to_string(value);
        // Pads but never cuts: with width 2, 1 gives 01 and 123 stays 123. The test also keeps the
        // unsigned subtraction from wrapping.
        if (digits.size() < width) text.append(width - digits.size(), '0');
        text += digits;
    }

    void line(std::string_view text) {
        buffer_ += text;
        // The CR is written here, so the stream must be binary; a text stream on Windows would add
        // a second one.
        buffer_ += "\r\n";
        if (buffer_.size() >= FlushSize) flush();
    }

    // Moves the buffer's bytes over to written_, leaving the sum of the two as it was, which the
    // size checks rely on. A short write throws before the count changes.
    void flush() {
        if (!buffer_.empty() &&
            std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) {
            throw std::runtime_error("cannot write the thing file");
        }
        written_ += buffer_.size();
        buffer_.clear();
    }

    std::FILE* out_;
    std::string buffer_;
    std::size_t written_ = 0;
    Random random_;
    // The UID the next thing gets; less FirstUid, it is the number of UIDs handed out so far.
    std::uint64_t nextUid_ = FirstUid;
};

}  // namespace

// Leaves the stream open and unflushed, so stdio may still hold bytes; the caller must check
// fclose to learn of a late failure.
std::size_t WriteThingFile(std::FILE* out, std::size_t targetBytes) {
    return ThingFileWriter(out).write(targetBytes);
}

void WriteThingFileAt(const std::string& path, std::size_t targetBytes) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path temporary = target.string() + ".part" + std::to_string(std::random_device{}());
    std::FILE* out = std::fopen(temporary.string().c_str(), "wb");
    if (out == nullptr) {
        throw std::runtime_error("cannot create " + temporary.string() + ": " +
                                 std::strerror(errno));
    }
    try {
        WriteThingFile(out, targetBytes);
    } catch (...) {
        std::fclose(out);
        fs::remove(temporary);
        throw;
    }
    if (std::fclose(out) != 0) {
        fs::remove(temporary);
        throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, target);
}

namespace {

// Writes `write(out)` to a temporary file beside `path`, then renames it into place.
template <typename Writer>
void writeFileAt(const std::string& path, Writer write) {
    const std::string temporary = path + ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("cannot write " + temporary);
    const bool written = write(out);
    // The close stands first in the test, so it happens whether or not write returned true.
    if (std::fclose(out) != 0 || !written) {
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot write " + temporary);
    }
    std::filesystem::rename(temporary, path);
}

bool put(std::FILE* out, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

}  // namespace

void WriteLargeEntryFileAt(const std::string& path, std::size_t entryBytes) {
    // Lines of 11 to 60 bytes, 33 on average with the line break; a counter now and then keeps
    // them from being all alike.
    constexpr std::array<std::string_view, 6> lines = {
        "Player 1;",
        "ScriptName \"NULL\";",
        "ThingGameTime 3.000000;",
        "Position 1043.781250,2011.410156,41.281250;",
        "RHSetForward 0.000000,1.000000,0.000000;",
        "CreatureBrainDefinition \"BRAIN_NULL\";"};
    writeFileAt(path, [&](std::FILE* out) {
        bool ok = put(out, "Version 2;\r\n\r\nXXXSectionStart Big;\r\n\r\nNewThing Object;\r\n");
        // The 18 bytes of the NewThing line with its CR LF, where the entry begins; the lines
        // before it do not count toward entryBytes.
        std::size_t written = 18;
        std::string line;
        for (std::size_t n = 0; ok && written < entryBytes; ++n) {
            line.assign(lines[n % lines.size()]);
            if (n % 7 == 0) line.append(" // ").append(std::to_string(n));
            line.append("\r\n");
            ok = put(out, line);
            written += line.size();
        }
        return ok && put(out, "EndThing;\r\n\r\nXXXSectionEnd;\r\n\r\n");
    });
}

void WriteSingleLineFileAt(const std::string& path, std::size_t lineBytes) {
    writeFileAt(path, [&](std::FILE* out) {
        bool ok = put(out, "NewThing Object;");
        // The length of the text just put, which has no line break. None is added later either, so
        // the file ends without one.
        std::size_t written = 16;
        std::string word;
        for (std::size_t n = 0; ok && written < lineBytes; ++n) {
            // The remainder keeps a word, with its blank and semicolon, to 7 to 9 bytes, so the
            // loop passes lineBytes by at most 8.
            word.assign(" Word").append(std::to_string(n % 1000)).append(";");
            ok = put(out, word);
            written += word.size();
        }
        return ok;
    });
}
