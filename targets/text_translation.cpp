/*
 * Turns the blocks of a text map in the ZDoomTranslated, Doom or Heretic namespace into keys for
 * the ZDoom namespace. Key tables tell which keys the block's own namespace reads; known keys that
 * it does not read are left out and remembered. translate_text_block then translates the special
 * of a line, sector or thing, and splits its result into keys kept from the source and keys newly
 * set. It has to run over all the blocks before text_map_notes, because the lines it records are
 * judged there against the tags of all sectors.
 */
#include "targets/text_translation.hpp"

#include "targets/doom_translation.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <sstream>

namespace {

// Which of the translated namespaces read a key (ZDoom reads every key of these tables).
constexpr uint8_t kZdt = 1, kDm = 2, kHt = 4, kAll = kZdt | kDm | kHt, kZDoomOnly = 0;

// What happens to a key besides copying it. Special, and Arg on a line, are held back and written
// again from the translation; Activation keys may be removed once the type is known; Id and
// MoreIds are copied, but their numbers are gathered too.
enum class Role : uint8_t { Plain, Special, Arg, Activation, Id, MoreIds, DropActors };

// One key and the namespaces that read it, as a mask of the bits above. A mask of 0 matches no
// namespace bit, so a kZDoomOnly key is left out whichever translated namespace the block is in.
// arg has a meaning only with Role::Arg, as the index into the block's args.
struct KeyRule {
    std::string_view name;
    uint8_t read_by;
    Role role = Role::Plain;
    uint8_t arg = 0;
};

// id is Plain here, since only the ids of lines and sectors are used later. special and the args
// are read by ZDoomTranslated alone, so a thing in the Doom or Heretic namespace never reaches the
// translation of specials.
constexpr KeyRule kThingKeys[] = {
    {"id", kAll},
    {"x", kAll},
    {"y", kAll},
    {"height", kAll},
    {"angle", kAll},
    {"type", kAll},
    {"ambush", kAll},
    {"single", kAll},
    {"coop", kAll},
    {"dm", kAll},
    {"alpha", kAll},
    {"renderstyle", kAll},
    {"health", kAll},
    {"score", kAll},
    {"pitch", kAll},
    {"roll", kAll},
    {"scale", kAll},
    {"scalex", kAll},
    {"scaley", kAll},
    {"fillcolor", kAll},
    {"friend", kZdt | kDm},
    {"arg0str", kZDoomOnly},
    {"arg1str", kZDoomOnly},
    {"special", kZdt, Role::Special},
    {"arg0", kZdt, Role::Arg, 0},
    {"arg1", kZdt, Role::Arg, 1},
    {"arg2", kZdt, Role::Arg, 2},
    {"arg3", kZdt, Role::Arg, 3},
    {"arg4", kZdt, Role::Arg, 4},
    {"dormant", kZdt},
    {"translucent", kZdt},
    {"invisible", kZdt},
    {"strifeally", kZdt},
    {"standing", kZdt},
    {"countsecret", kZdt},
    {"nocount", kZdt},
    {"conversation", kZdt},
    {"gravity", kZdt},
    {"floatbobphase", kZdt},
    {"friendlyseeblocks", kZdt},
};

// The keys marked Activation give way to the activation of a translated type. firstsideonly is
// Plain, so it stays as the map wrote it.
constexpr KeyRule kLineKeys[] = {
    {"v1", kAll},
    {"v2", kAll},
    {"sidefront", kAll},
    {"sideback", kAll},
    {"id", kAll, Role::Id},
    {"special", kAll, Role::Special},
    {"arg0", kAll, Role::Arg, 0},
    {"arg1", kAll, Role::Arg, 1},
    {"arg2", kAll, Role::Arg, 2},
    {"arg3", kAll, Role::Arg, 3},
    {"arg4", kAll, Role::Arg, 4},
    {"blocking", kAll},
    {"blockmonsters", kAll},
    {"twosided", kAll},
    {"dontpegtop", kAll},
    {"dontpegbottom", kAll},
    {"secret", kAll},
    {"blocksound", kAll},
    {"dontdraw", kAll},
    {"mapped", kAll},
    {"passuse", kZdt | kDm},
    {"playercross", kZDoomOnly},
    {"playeruse", kZDoomOnly},
    {"playeruseback", kZDoomOnly},
    {"playerpush", kZDoomOnly},
    {"monstercross", kZDoomOnly},
    {"monsteruse", kZDoomOnly},
    {"monsterpush", kZDoomOnly},
    {"impact", kZDoomOnly},
    {"missilecross", kZDoomOnly},
    {"walking", kZDoomOnly},
    {"repeatspecial", kZDoomOnly},
    {"arg0str", kZDoomOnly},
    {"arg1str", kZDoomOnly},
    // Read by the translated namespace and then cleared with the line's second flags word.
    {"blocklandmonsters", kZDoomOnly},
    {"anycross", kZdt, Role::Activation},
    {"damagespecial", kZdt, Role::Activation},
    {"deathspecial", kZdt, Role::Activation},
    {"monsteractivate", kZdt},
    {"firstsideonly", kZdt},
    {"moreids", kZdt, Role::MoreIds},
    {"alpha", kZdt},
    {"renderstyle", kZdt},
    {"translucent", kZdt},
    {"transparent", kZdt},
    {"jumpover", kZdt},
    {"blockfloaters", kZdt},
    {"blockplayers", kZdt},
    {"blockeverything", kZdt},
    {"locknumber", kZdt},
    {"automapstyle", kZdt},
    {"health", kZdt},
    {"healthgroup", kZdt},
    {"clipmidtex", kZdt},
    {"wrapmidtex", kZdt},
    {"midtex3d", kZdt},
    {"midtex3dimpassable", kZdt},
    {"checkswitchrange", kZdt},
    {"blockprojectiles", kZdt},
    {"blockuse", kZdt},
    {"blocksight", kZdt},
    {"blockhitscan", kZdt},
    {"zoneboundary", kZdt},
    {"revealed", kZdt},
    {"noskywalls", kZdt},
    {"drawfullheight", kZdt},
};

constexpr KeyRule kSideKeys[] = {
    {"offsetx", kAll},
    {"offsety", kAll},
    {"texturetop", kAll},
    {"texturebottom", kAll},
    {"texturemiddle", kAll},
    {"sector", kAll},
    {"offsetx_top", kZdt},
    {"offsety_top", kZdt},
    {"offsetx_mid", kZdt},
    {"offsety_mid", kZdt},
    {"offsetx_bottom", kZdt},
    {"offsety_bottom", kZdt},
    {"scalex_top", kZdt},
    {"scaley_top", kZdt},
    {"scalex_mid", kZdt},
    {"scaley_mid", kZdt},
    {"scalex_bottom", kZdt},
    {"scaley_bottom", kZdt},
    {"light", kZdt},
    {"lightabsolute", kZdt},
    {"lightfog", kZdt},
    {"nofakecontrast", kZdt},
    {"smoothlighting", kZdt},
    {"clipmidtex", kZdt},
    {"wrapmidtex", kZdt},
    {"nodecals", kZdt},
    {"light_top", kZdt},
    {"lightabsolute_top", kZdt},
    {"light_mid", kZdt},
    {"lightabsolute_mid", kZdt},
    {"light_bottom", kZdt},
    {"lightabsolute_bottom", kZdt},
    {"xscroll", kZdt},
    {"yscroll", kZdt},
    {"xscrolltop", kZdt},
    {"yscrolltop", kZdt},
    {"xscrollmid", kZdt},
    {"yscrollmid", kZdt},
    {"xscrollbottom", kZdt},
    {"yscrollbottom", kZdt},
    {"nogradient_top", kZdt},
    {"flipgradient_top", kZdt},
    {"clampgradient_top", kZdt},
    {"useowncolors_top", kZdt},
    {"uppercolor_top", kZdt},
    {"lowercolor_top", kZdt},
    {"nogradient_mid", kZdt},
    {"flipgradient_mid", kZdt},
    {"clampgradient_mid", kZdt},
    {"useowncolors_mid", kZdt},
    {"uppercolor_mid", kZdt},
    {"lowercolor_mid", kZdt},
    {"nogradient_bottom", kZdt},
    {"flipgradient_bottom", kZdt},
    {"clampgradient_bottom", kZdt},
    {"useowncolors_bottom", kZdt},
    {"uppercolor_bottom", kZdt},
    {"lowercolor_bottom", kZdt},
    {"colorization_top", kZdt},
    {"colorization_mid", kZdt},
    {"colorization_bottom", kZdt},
};

// A sector's own dropactors is left out in the Doom and Heretic namespaces, where
// translate_text_block sets the key itself, so it does not appear twice.
constexpr KeyRule kSectorKeys[] = {
    {"heightfloor", kAll},
    {"heightceiling", kAll},
    {"texturefloor", kAll},
    {"textureceiling", kAll},
    {"lightlevel", kAll},
    {"special", kAll, Role::Special},
    {"id", kAll, Role::Id},
    {"dropactors", kZdt, Role::DropActors},
    {"moreids", kZdt, Role::MoreIds},
    {"silent", kZdt},
    {"nofallingdamage", kZdt},
    {"norespawn", kZdt},
    {"damageamount", kZdt},
    {"damageinterval", kZdt},
    {"leakiness", kZdt},
    {"damagetype", kZdt},
    {"xpanningfloor", kZdt},
    {"ypanningfloor", kZdt},
    {"xpanningceiling", kZdt},
    {"ypanningceiling", kZdt},
    {"xscalefloor", kZdt},
    {"yscalefloor", kZdt},
    {"xscaleceiling", kZdt},
    {"yscaleceiling", kZdt},
    {"rotationfloor", kZdt},
    {"rotationceiling", kZdt},
    {"lightfloor", kZdt},
    {"lightceiling", kZdt},
    {"lightfloorabsolute", kZdt},
    {"lightceilingabsolute", kZdt},
    {"alphafloor", kZdt},
    {"alphaceiling", kZdt},
    {"renderstylefloor", kZdt},
    {"renderstyleceiling", kZdt},
    {"gravity", kZdt},
    {"lightcolor", kZdt},
    {"fadecolor", kZdt},
    {"desaturation", kZdt},
    {"soundsequence", kZdt},
    {"hidden", kZdt},
    {"waterzone", kZdt},
    {"floorterrain", kZdt},
    {"ceilingterrain", kZdt},
    {"frictionfactor", kZdt},
    {"colormap", kZdt},
    {"damagehazard", kZdt},
    {"damageterraineffect", kZdt},
    {"floor_reflect", kZdt},
    {"ceiling_reflect", kZdt},
    {"fogdensity", kZdt},
    {"floorglowcolor", kZdt},
    {"floorglowheight", kZdt},
    {"ceilingglowcolor", kZdt},
    {"ceilingglowheight", kZdt},
    {"color_floor", kZdt},
    {"color_ceiling", kZdt},
    {"color_walltop", kZdt},
    {"color_wallbottom", kZdt},
    {"color_sprites", kZdt},
    {"noattack", kZdt},
    {"skyfloor", kZdt},
    {"skyceiling", kZdt},
    {"healthfloor", kZdt},
    {"healthceiling", kZdt},
    {"healthfloorgroup", kZdt},
    {"healthceilinggroup", kZdt},
    {"ceilingplane_a", kZdt},
    {"ceilingplane_b", kZdt},
    {"ceilingplane_c", kZdt},
    {"ceilingplane_d", kZdt},
    {"floorplane_a", kZdt},
    {"floorplane_b", kZdt},
    {"floorplane_c", kZdt},
    {"floorplane_d", kZdt},
};

constexpr KeyRule kVertexKeys[] = {{"x", kAll}, {"y", kAll}, {"zfloor", kAll}, {"zceiling", kAll}};

// rule_of indexes this by the value of TextBlockKind, so the order here must follow that enum.
constexpr std::array<std::span<const KeyRule>, 5> kKeyRules = {kThingKeys, kLineKeys, kSideKeys,
                                                               kSectorKeys, kVertexKeys};

// Indexed by the value of TextNamespace, in the same order as the names in namespace_name.
constexpr std::array<uint8_t, 3> kNamespaceBit = {kZdt, kDm, kHt};

// A key's text as the engine names it: a quoted key by its contents, any case.
std::string key_name(std::string_view key) {
    // Only the opening quote is tested; a quoted key is taken to end with one too. The contents
    // are lowered for A to Z alone, whatever the locale, because the key tables are written in
    // lower case.
    std::string name(key.size() >= 2 && key.front() == '"' ? key.substr(1, key.size() - 2) : key);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// The rule of a key, or none for one that no namespace reads. user_ keys are read by ZDoom and
// ZDoomTranslated only.
std::optional<KeyRule> rule_of(TextBlockKind kind, const std::string& name) {
    // Exact names are tried before the patterns below, so a table entry would win over a user_ or
    // numbered rule.
    for (const KeyRule& rule : kKeyRules[static_cast<std::size_t>(kind)])
        if (rule.name == name)
            return rule;
    // The rule's name is a literal and not a view of the caller's string, so the rule may outlive
    // that string. This prefix holds for every kind of block.
    if (name.starts_with("user_"))
        return KeyRule{"user_", kZdt};
    // A thing's skill1-skill16, read everywhere, and class1-class16, by ZDoomTranslated.
    auto numbered = [&](std::string_view stem) {
        if (!name.starts_with(stem))
            return false;
        const std::string_view rest = std::string_view(name).substr(stem.size());
        // Allows one or two digits with no leading zero: skill1 and skill16 go on, while skill0,
        // skill01 and skill160 are refused.
        if (rest.empty() || rest.size() > 2 || rest[0] == '0' ||
            !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        const int number = rest.size() == 1 ? rest[0] - '0' : (rest[0] - '0') * 10 + rest[1] - '0';
        // For skill17 the sum is 1 * 10 + 7 = 17, so it gets no rule.
        return number <= 16;
    };
    if (kind == TextBlockKind::Thing && numbered("skill"))
        return KeyRule{"skill", kAll};
    if (kind == TextBlockKind::Thing && numbered("class"))
        return KeyRule{"class", kZdt};
    // Having no rule does not remove a key: the caller keeps it as a plain one.
    return std::nullopt;
}

// What a check makes of a value: an integer only from an integer token, else 0.
int64_t int_of(const TextKey& key) {
    return key.kind == TokenKind::Integer ? integer_value(key.sign, key.token) : 0;
}

// Adds the numbers of one id or moreids key. An id that is not an integer still counts, as 0,
// while a moreids that is not a string adds nothing.
void add_ids(std::vector<int64_t>& ids, const TextKey& key, Role role) {
    if (role == Role::Id) {
        ids.push_back(int_of(key));
    } else if (key.kind == TokenKind::String) {
        std::istringstream words(string_value(key.token));
        // Reads numbers separated by white space and stops at the first thing that is not one: "5
        // 7 x 9" adds 5 and 7 only. A number too large for long long ends the loop as well.
        for (long long id; words >> id;)
            ids.push_back(id);
    }
}

void set_key(TextBlockOut& out, std::string_view key, std::string text) {
    // The entry is made from the copy stored in out.texts, not from the parameter, which is gone
    // when this returns.
    out.texts.push_back(std::move(text));
    out.set.push_back({key, out.texts.back()});
}

constexpr std::array<std::string_view, 5> kArgKeys = {"arg0", "arg1", "arg2", "arg3", "arg4"};

// The base tables of the Doom and Heretic namespaces leave out some plain types.
bool base_table_has(TextNamespace space, uint16_t type) {
    // This test has to come before the namespaces' own limits: type 0x2F80 is 12160, which the
    // Heretic limit of 107 would otherwise turn away.
    if (type >= 0x2F80)
        return true;
    if (space == TextNamespace::Heretic)
        return type <= 107;
    if (space == TextNamespace::Doom) {
        // Both ends of a range are cut. Type 283 falls between the first two ranges and so stays,
        // while 282 and 284 go.
        constexpr std::pair<uint16_t, uint16_t> kCut[] = {{273, 282}, {284, 289},  {300, 306},
                                                          {332, 354}, {400, 417},  {422, 428},
                                                          {434, 439}, {1024, 1026}};
        for (const auto& [first, last] : kCut)
            if (type >= first && type <= last)
                return false;
    }
    return true;
}

// Only ZDoomTranslated follows the game of the run. The Doom and Heretic namespaces each fix their
// own, so a Doom text map is translated by Doom's tables even when the run is for Strife.
Game game_of(TextNamespace space, Game game) {
    return space == TextNamespace::ZDoomTranslated ? game
           : space == TextNamespace::Heretic       ? Game::Heretic
                                                   : Game::Doom;
}

// The translator's line for a type and tag: none when no table has an entry for the type.
std::optional<TranslatedLine> translate_type(TextNamespace space, Game game, uint16_t type,
                                             int16_t tag) {
    const Game g = game_of(space, game);
    // Type 0 skips both lookups and always gives a result, so a caller that cares about a real
    // special must test the type as well as the optional.
    if (type != 0 && (!has_line_entry(g, type) || !base_table_has(space, type)))
        return std::nullopt;
    return translate_doom_line(g, type, tag, 0);
}

// Writes the translated special and args, leaving out zeros because a missing key already reads as
// 0 in a text map.
void set_special(TextBlockOut& out, const TranslatedLine& t) {
    if (t.special != 0)
        set_key(out, "special", std::to_string(t.special));
    for (std::size_t i = 0; i < 5; ++i)
        if (t.args[i] != 0)
            set_key(out, kArgKeys[i], std::to_string(t.args[i]));
}

} // namespace

// Gives none for any other namespace, ZDoom included, which tells the caller that the map's blocks
// are not for translate_text_block.
std::optional<TextNamespace> translated_namespace(std::string_view space) {
    for (TextNamespace n :
         {TextNamespace::ZDoomTranslated, TextNamespace::Doom, TextNamespace::Heretic})
        if (names_equal(space, namespace_name(n)))
            return n;
    return std::nullopt;
}

std::string_view namespace_name(TextNamespace space) {
    // The array is local, but its views point at string literals, so the returned name stays
    // valid.
    constexpr std::array<std::string_view, 3> kNames = {"ZDoomTranslated", "Doom", "Heretic"};
    return kNames[static_cast<std::size_t>(space)];
}

void translate_text_block(TextNamespace space, Game game, TextBlockKind kind, int64_t index,
                          const TextBlock& block, TextBlockOut& out, TextMapFacts& facts) {
    // out describes one block and is emptied for each, so a caller can pass the same object again
    // once it has used the result. facts is never cleared here, as it gathers over the whole map.
    out.kept.clear();
    out.set.clear();
    out.texts.clear();
    const uint8_t bit = kNamespaceBit[static_cast<std::size_t>(space)];
    // The last value of each key the translation takes, and which keys it takes them from.
    std::optional<TextKey> special, args[5];
    // Holds positions in out.kept rather than pointers, which would not survive the vector-like
    // growth of that list.
    std::vector<std::size_t> activation_keys;
    std::vector<int64_t> ids;
    bool left_out = false;
    for (const TextKey& key : block.keys) {
        const std::string name = key_name(key.key);
        const std::optional<KeyRule> rule = rule_of(kind, name);
        // Only a key with a known rule can be left out. One that no table knows passes through,
        // since there is no sign that ZDoom would read it differently.
        if (rule && !(rule->read_by & bit)) {
            left_out = true;
            if (std::find(facts.left_out_keys.begin(), facts.left_out_keys.end(), name) ==
                facts.left_out_keys.end())
                facts.left_out_keys.push_back(name);
            continue;
        }
        const Role role = rule ? rule->role : Role::Plain;
        // The special is never kept as written, since its number belongs to the source namespace.
        // A repeated key overwrites the earlier one, so the last value counts.
        if (role == Role::Special) {
            special = key;
            continue;
        }
        // A line's args are always written again from the translation, so they stop here. A
        // thing's are also kept for now, because they remain valid if its special turns out to be
        // 0.
        if (role == Role::Arg && (kind == TextBlockKind::Linedef || kind == TextBlockKind::Thing)) {
            args[rule->arg] = key;
            if (kind == TextBlockKind::Linedef)
                continue;
        }
        if (role == Role::Id || role == Role::MoreIds)
            add_ids(ids, key, role);
        // The size before the push is the position this key is about to get, so nothing may be
        // added to out.kept between here and the push below.
        if (role == Role::Activation)
            activation_keys.push_back(out.kept.size());
        std::string_view token = key.token;
        // token is only a view, so the joined text needs an owner that lasts beyond this block;
        // out.texts is that owner.
        if (!key.sign.empty()) {
            // "- 13" is one value to the engine; written together it reads the same.
            out.texts.push_back(std::string(key.sign) + std::string(key.token));
            token = out.texts.back();
        }
        out.kept.push_back({key.key, token});
    }
    // Adds 1 at most, however many keys the block lost, because the note counts blocks and not
    // keys.
    facts.blocks_with_left_out += left_out;

    if (kind == TextBlockKind::Linedef) {
        // The casts cut both values to 16 bits, the width of these fields in a binary map: a
        // special of 65537 becomes type 1, and an arg0 of 40000 becomes tag -25536. A missing key
        // counts as 0.
        const auto type = static_cast<uint16_t>(special ? int_of(*special) : 0);
        const auto tag = static_cast<int16_t>(args[0] ? int_of(*args[0]) : 0);
        const std::optional<TranslatedLine> t = translate_type(space, game, type, tag);
        // With type 0, or a type that has no entry, the line keeps its own activation keys.
        // Otherwise they are erased from the back so that the positions still to come stay right:
        // with 2 and 5, erasing 2 first would move the other key to 4.
        if (t && type != 0) {
            // The translation's activation replaces the keys'.
            for (auto at = activation_keys.rbegin(); at != activation_keys.rend(); ++at)
                out.kept.erase(out.kept.begin() + std::ptrdiff_t(*at));
        }
        // Also runs when there is no translation, and then writes from a default TranslatedLine,
        // so the untranslated number does not slip into the output.
        set_special(out, t.value_or(TranslatedLine{}));
        if (t && type != 0) {
            if (t->repeat)
                set_key(out, "repeatspecial", "true");
            // A row may have empty slots, which are skipped.
            for (const BoolKey& key : kActivationKeys[t->activation])
                if (!key.empty())
                    set_key(out, {key.text, key.size}, "true");
            if (t->monster)
                set_key(out, "monsteractivate", "true");
            // A shootable switch that the dummy-switch rule may flip: decided once the sectors'
            // tags are known.
            const bool shot = t->activation == kImpact || t->activation == kImpactMissile;
            // Candidates are shot once only, have a special outside 200 to 205, and aim arg0 at
            // one of the line's own ids. A line with ids 7 and 9 and arg0 7 is recorded with 7;
            // with arg0 8 it is not.
            if (shot && !t->repeat && t->special != 0 && (t->special < 200 || t->special > 205) &&
                t->args[0] != 0 && std::find(ids.begin(), ids.end(), t->args[0]) != ids.end())
                facts.shot_at_own_id.push_back({index, t->args[0]});
        }
    } else if (kind == TextBlockKind::Sector) {
        const auto raw = static_cast<int16_t>(special ? int_of(*special) : 0);
        // ZDoomTranslated uses the full table of the run's game, while the other two namespaces
        // use the base table of the game they stand for.
        const int64_t translated = space == TextNamespace::ZDoomTranslated
                                       ? translate_doom_sector(game, raw)
                                       : translate_base_sector(game_of(space, game), raw);
        if (kills_monsters_only_in_binary(translated))
            add(facts.kills_monsters, index);
        // One translated number can hold both a special and a damage effect; this splits them, and
        // the damage is null when there is none.
        const SectorKeys keys = translated_sector_keys(translated);
        set_key(out, "special", std::to_string(keys.special)); // 0 too, as for a binary map
        if (const SectorDamage* damage = keys.damage) {
            set_key(out, "damageamount", std::to_string(damage->amount));
            set_key(out, "damageinterval", std::to_string(damage->interval));
            set_key(out, "leakiness", std::to_string(damage->leakiness));
            set_key(out, "damagetype", "\"" + std::string(damage->type) + "\"");
        }
        // The Doom and Heretic namespaces let things ride every lowering floor.
        if (space != TextNamespace::ZDoomTranslated)
            set_key(out, "dropactors", "true");
        // Sectors may follow the lines in the map, so their tags are only collected here, unsorted
        // and with any duplicates, for text_map_notes to search.
        facts.sector_tags.insert(facts.sector_tags.end(), ids.begin(), ids.end());
    } else if (kind == TextBlockKind::Thing && special) {
        // A thing's special goes through the translator like a line's, its args replaced.
        const auto type = static_cast<uint16_t>(int_of(*special));
        // With type 0 there is nothing to translate, and the thing's args stay in out.kept as they
        // were.
        if (type != 0) {
            // Removes every copy of an arg that the block gave. Names go through key_name because
            // out.kept has the source's spelling, such as ARG0. This happens even if the type has
            // no entry, and the thing then ends up with neither special nor args.
            for (std::size_t i = 0; i < 5; ++i)
                if (args[i])
                    std::erase_if(out.kept,
                                  [&](const RawKey& k) { return key_name(k.key) == kArgKeys[i]; });
            const auto tag = static_cast<int16_t>(args[0] ? int_of(*args[0]) : 0);
            if (const std::optional<TranslatedLine> t = translate_type(space, game, type, tag))
                set_special(out, *t);
        }
    }
}

// Builds the notes for a whole map, in a fixed order, and returns an empty list when there is
// nothing to tell. facts is not const because its sector tags are sorted in place.
std::vector<std::string> text_map_notes(TextNamespace space, TextMapFacts& facts) {
    std::vector<std::string> notes;
    if (!facts.left_out_keys.empty()) {
        std::string keys;
        // Names appear in the order they were first met, each once, as translate_text_block adds a
        // name only if it is new.
        for (const std::string& key : facts.left_out_keys)
            keys += (keys.empty() ? "" : ", ") + key;
        notes.push_back(std::to_string(facts.blocks_with_left_out) +
                        (facts.blocks_with_left_out == 1 ? " block has" : " blocks have") +
                        " keys that the ZDoom namespace reads and the " +
                        std::string(namespace_name(space)) +
                        " namespace does not; left out: " + keys);
    }
    // binary_search below needs sorted tags; duplicates do no harm.
    std::sort(facts.sector_tags.begin(), facts.sector_tags.end());
    Records dummies;
    // A recorded line is noted only if no sector has the tag it aims at. For a line recorded with
    // 7, a single sector with id 7, or with 7 among its moreids, keeps it out of the note.
    for (const auto& [line, tag] : facts.shot_at_own_id)
        if (!std::binary_search(facts.sector_tags.begin(), facts.sector_tags.end(), tag))
            add(dummies, line);
    // An empty text means that there is nothing to report, so no blank note is added.
    if (std::string text = note_text(Note::TextDummySwitches, dummies); !text.empty())
        notes.push_back(text);
    if (std::string text = note_text(Note::TextKillsMonsters, facts.kills_monsters); !text.empty())
        notes.push_back(text);
    return notes;
}
