#include "udmf/blocks.hpp"

void write_vertex_block(TextWriter& w, MapFormat, Profile, int64_t index,
                        const unsigned char* record) {
    const Vertex v = decode_vertex(record);
    open_block(w, "vertex", index);
    coord_field(w, "x", v.x);
    coord_field(w, "y", v.y);
    close_block(w);
}

void write_sector_block(TextWriter& w, MapFormat format, Profile profile, int64_t index,
                        const unsigned char* record) {
    const Sector s = decode_sector(record);
    open_block(w, "sector", index);
    int_field(w, "heightfloor", s.floor_height);
    int_field(w, "heightceiling", s.ceiling_height);
    string_field(w, "texturefloor", s.floor_texture);
    string_field(w, "textureceiling", s.ceiling_texture);
    // The translated namespace has no "type" key; the engine profile uses the one it reads.
    const bool special_key = format == MapFormat::Hexen || profile == Profile::Engine;
    int_field(w, special_key ? "special" : "type", s.special > 0 ? s.special : 0);
    int_field(w, "id", s.tag);
    if (s.tag != 0)
        bool_field(w, "dropactors");
    int_field(w, "lightlevel", s.light_level);
    close_block(w);
}

void write_sidedef_block(TextWriter& w, MapFormat, Profile, int64_t index,
                         const unsigned char* record) {
    const Sidedef s = decode_sidedef(record);
    open_block(w, "sidedef", index);
    // "-" and other one-character names mean no texture.
    if (s.upper_texture.size() > 1)
        string_field(w, "texturetop", s.upper_texture);
    if (s.middle_texture.size() > 1)
        string_field(w, "texturemiddle", s.middle_texture);
    if (s.lower_texture.size() > 1)
        string_field(w, "texturebottom", s.lower_texture);
    if (s.x_offset != 0)
        int_field(w, "offsetx", s.x_offset);
    if (s.y_offset != 0)
        int_field(w, "offsety", s.y_offset);
    int_field(w, "sector", s.sector);
    close_block(w);
}
