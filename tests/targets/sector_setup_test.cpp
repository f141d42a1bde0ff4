// Every binary sector value of both games, held against the facts: the engine's 32-bit value,
// and what the level sets up from it (secret, friction, pushers, monster kills, damage, exits),
// from the binary map and from the translated keys as the engine reads them back.
#include "targets/doom_translation.hpp"
#include "tests/support/block_case.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/wad_builder.hpp"

#include <cctype>
#include <fstream>
#include <sstream>

namespace {

struct SectorRow {
    int64_t value;
    bool boom_bits_kept;
};

// A row's position in the result is its sector type, which is how engine_value looks it up. The
// first column must therefore count up from 0 without gaps; it is checked against the position and
// then dropped.
std::vector<SectorRow> read_sector_table(const std::string& file) {
    std::vector<SectorRow> rows;
    std::ifstream in(source_file("tests/data/" + file));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::size_t type = 0;
        SectorRow row{};
        fields >> type >> row.value >> row.boom_bits_kept;
        EXPECT_EQ(type, rows.size()) << line;
        rows.push_back(row);
    }
    return rows;
}

// The engine's value for a raw special, by the facts' rules.
int64_t engine_value(const std::vector<SectorRow>& table, Game game, uint16_t raw) {
    const int64_t type = raw & (game == Game::Doom ? 0x001F : 0x003F);
    // The bits above the type move up by 3. Doom's 0x00A5 splits into type 5 and 0x00A0 << 3 =
    // 0x0500.
    const int64_t high = int64_t(raw & (game == Game::Doom ? 0x3FE0 : 0x0FC0)) << 3;
    // A raw value with bit 15 set is negative and skips the table. Doom's 0x9001 has type 1 and
    // high bits 0x8000, so it becomes 0xFFFF8001, which is -32767.
    if (raw & 0x8000)
        return int32_t(0xFFFF0000u | uint32_t(type | high));
    if (type >= int64_t(table.size()))
        return type | high;
    const SectorRow& row = table[static_cast<std::size_t>(type)];
    // Where the row does not keep the high bits, its value counts only if none are set; otherwise
    // the high bits stand alone and the type is lost.
    return row.boom_bits_kept ? row.value | high : high == 0 ? row.value : high;
}

// Equality compares each field, so low_byte also catches a changed type that none of the other
// fields show.
struct SetUp {
    bool secret, friction, push, kills_monsters;
    int64_t damage = 0, interval = 0, leakiness = 0;
    std::string damage_type;
    int exit = 0; // 1 normal, 2 secret
    int64_t low_byte;
    bool operator==(const SetUp&) const = default;
};

// An amount of 0 stands for a block without damage keys; set_up then takes the damage from the
// special's bits.
struct DamageKeys {
    int64_t amount = 0, interval = 0, leakiness = 0;
    std::string type;
};

// What the level sets up from a sector's 32-bit special, the damage keys first.
SetUp set_up(int64_t v, const DamageKeys& keys) {
    SetUp s{
        (v & 0x0400) != 0, (v & 0x0800) != 0, (v & 0x1000) != 0, (v & 0x10000) != 0, 0, 0, 0, "", 0,
        v & 0xFF};
    const int64_t kind = v & 0x0300;
    // Damage keys win over the bits. Raw 0x1020 is written as special 256 with damageamount
    // 1000000; read by its bits alone, 256 (0x0100) would be fire damage of 5.
    if (keys.amount > 0) {
        s.damage = keys.amount;
        // A missing or zero interval counts as 1.
        s.interval = std::max<int64_t>(1, keys.interval);
        s.leakiness = keys.leakiness;
        s.damage_type = keys.type;
    } else if (!(v & 0x8000)) {
        if (kind == 0x100)
            s = {s.secret, s.friction, s.push, s.kills_monsters, 5, 32, 0, "fire", 0, s.low_byte};
        else if (kind == 0x200)
            s = {s.secret, s.friction, s.push, s.kills_monsters, 10, 32, 0, "slime", 0, s.low_byte};
        else if (kind == 0x300)
            s = {s.secret, s.friction, s.push, s.kills_monsters, 20, 32, 5, "slime", 0, s.low_byte};
    } else if (kind == 0x000) {
        s = {s.secret, s.friction,     s.push, s.kills_monsters, 999999, 1,
             0,        "instantdeath", 0,      s.low_byte};
    } else if (kind == 0x100) {
        s = {s.secret, s.friction,     s.push, s.kills_monsters, 1000000, 1,
             256,      "instantdeath", 0,      s.low_byte};
    } else {
        // Only 0x200 and 0x300 get here, the normal and the secret exit.
        s.exit = kind == 0x200 ? 1 : 2;
    }
    // The block spells the type "InstantDeath" and the bits give "instantdeath", so case must not
    // count in the comparison.
    for (char& c : s.damage_type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int64_t key_value(const std::string& block, const std::string& key, int64_t otherwise) {
    // The leading newline makes the key match only at the start of a line, so "special" is not
    // found inside a longer name. The 4 skips that newline and " = "; stoll stops at the
    // semicolon.
    const std::size_t at = block.find("\n" + key + " = ");
    return at == std::string::npos ? otherwise : std::stoll(block.substr(at + key.size() + 4));
}

// The translated block read back: "special" through a signed 16-bit cast, and the damage keys.
SetUp set_up_from_block(const std::string& block) {
    DamageKeys keys;
    keys.amount = key_value(block, "damageamount", 0);
    keys.interval = key_value(block, "damageinterval", 0);
    keys.leakiness = key_value(block, "leakiness", 0);
    const std::size_t type = block.find("\ndamagetype = \"");
    if (type != std::string::npos)
        keys.type = block.substr(type + 15, block.find('"', type + 15) - type - 15);
    // The cast ties two bits together: a negative special has both 0x8000 and 0x10000 set, any
    // other has neither. An exit written as -32256 thus also kills monsters here, though its
    // binary value 0x8200 does not.
    return set_up(int16_t(key_value(block, "special", 0)), keys);
}

TEST(SectorSetUp, EveryValueOfBothGames) {
    for (const auto& [game, file] : {std::pair{Game::Doom, "doom_sectors.tsv"},
                                     std::pair{Game::Heretic, "heretic_sectors.tsv"}}) {
        const std::vector<SectorRow> table = read_sector_table(file);
        // The counters take in each mismatch, but only the first five of a kind are printed, so a
        // broken rule does not flood the log with up to 65536 failures.
        int wrong_values = 0, wrong_set_ups = 0, wrong_notes = 0, differing = 0;
        for (int raw = 0; raw <= 0xFFFF; ++raw) {
            const int64_t expected = engine_value(table, game, uint16_t(raw));
            const int64_t value = translate_doom_sector(game, int16_t(raw));
            if (value != expected && ++wrong_values <= 5)
                ADD_FAILURE() << raw << ": " << value << " where the engine has " << expected;
            TextWriter w;
            MapContext map;
            map.target = Target::Translated;
            map.game = game;
            const std::string record = sector_record(0, 8, "F", "C", 160, raw, 0);
            write_sector_record(w, map, 0, reinterpret_cast<const unsigned char*>(record.data()));
            const bool same = set_up_from_block(std::string(text_of(w))) == set_up(expected, {});
            // The notes must match the differences both ways: a set-up that changes must be noted,
            // and a noted value must really change.
            const bool noted = kills_monsters_only_in_binary(expected) ||
                               exit_kills_monsters_when_converted(expected);
            // Bit 15 set and 0x1000 clear leaves 14 free bits, hence the lower bound of 0x4000
            // checked below.
            differing += !same;
            if (!same && !noted && ++wrong_set_ups <= 5)
                ADD_FAILURE() << raw << " sets up otherwise once converted:\n" << text_of(w);
            if (same && noted && ++wrong_notes <= 5)
                ADD_FAILURE() << raw << " is noted but sets up the same";
        }
        EXPECT_EQ(wrong_values + wrong_set_ups + wrong_notes, 0);
        // Every value with bit 15 set and 0x1000 clear kills monsters in the binary map only.
        EXPECT_GE(differing, 0x4000) << file;
    }
}

// The facts' check values, and the sectors MBF21's alternative damage makes.
TEST(SectorSetUp, DeathAndExitSectors) {
    const std::string head = "sector //sector 0 \n{\nheightfloor = 0;\nheightceiling = 8;\n"
                             "texturefloor = \"F\";\ntextureceiling = \"C\";\n";
    const std::string tail = "id = 0;\ndropactors = true;\nlightlevel = 160;\n}\n\n";
    // Only the raw special varies between the cases, so the whole expected block is fixed but for
    // the keys between the textures and the id.
    auto sector = [&](const std::string& what, int raw, const std::string& keys) {
        return BlockCase{what,
                         kDoom,
                         0,
                         sector_record(0, 8, "F", "C", 160, raw, 0),
                         head + keys + tail,
                         Target::Translated};
    };
    // For the exits, 0x1040 << 3 is 0x8200, or -32256 as a signed 16-bit number, and 0x1060 << 3
    // is 0x8300, or -32000. Instant death instead loses 0x8000 from its special and gets damage
    // keys.
    check_blocks(
        write_sector_record,
        {
            sector("instant death", 0x1000,
                   "special = 0;\ndamageamount = 999999;\ndamageinterval = 1;\nleakiness = 0;\n"
                   "damagetype = \"InstantDeath\";\n"),
            sector("instant death through a suit", 0x1020,
                   "special = 256;\ndamageamount = 1000000;\ndamageinterval = 1;\n"
                   "leakiness = 256;\ndamagetype = \"InstantDeath\";\n"),
            sector("instant death on a lit secret", 0x1089,
                   "special = 1024;\ndamageamount = 999999;\ndamageinterval = 1;\nleakiness = 0;\n"
                   "damagetype = \"InstantDeath\";\n"),
            sector("exit: bit 15 kept", 0x1040, "special = -32256;\n"),
            sector("secret exit: bit 15 kept", 0x1060, "special = -32000;\n"),
            sector("instant death that also kills monsters", 0x3000, "special = -32768;\n"),
            sector("kills monsters only: the low 16 bits", 0x2000, "special = 0;\n"),
            sector("bit 15 with 0x1000: exact", 0x9001, "special = -32767;\n"),
            sector("check value 0x00A5", 0x00A5, "special = 1349;\n"),
        });
}

} // namespace
