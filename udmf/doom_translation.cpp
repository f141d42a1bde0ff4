/*
 * Converts the line and sector numbers of binary Doom and Heretic maps into specials, arguments,
 * triggers and sector values. A line number is tried against Heretic's rows when that is the game,
 * then Doom's rows, and last the bit-coded ranges, whose steps pick arguments from masked bits. A
 * sector number is split into a looked-up type and moved flag bits, giving a 64-bit value; the
 * sector key functions narrow such a value to 16 bits and, in one case, attach a damage record.
 * The tables and indexes are compile-time constants, so the functions share no changing state.
 */
#include "udmf/doom_translation.hpp"

#include <algorithm>
#include <array>
#include <span>

namespace {

// An argument that takes the line's tag.
constexpr int16_t kTag = -1;

// A plain line type with the result it stands for. The values are copied into the TranslatedLine
// as they are, apart from arguments equal to kTag, which take the line's tag, and the monster
// flag, which a secret line can lose. Type 1 with tag 7 gives special 12 and arguments 0, 16, 150,
// 7, 0.
struct LineRow {
    // Used as an array position by index_rows and translucency_types, so it must be below
    // kPlainTypeCount. It should also occur once per table, since a second row with the same
    // number would replace the first in the index.
    uint16_t type;
    uint16_t special;
    Activation activation;
    bool repeat;
    bool monster;
    // Signed and 16 bits wide because it must hold kTag, which is -1, as well as numbers such as
    // the 1998 of type 166. A literal -1 can't be written here, as it would be replaced by the
    // tag.
    int16_t args[5];
};

// The Doom game's plain line table, by binary line type.
constexpr LineRow kDoomLines[] = {
    {1, 12, kUse, true, true, {0, 16, 150, kTag, 0}},            // Door_Raise
    {2, 11, kCross, false, false, {kTag, 16, 0, 0, 0}},          // Door_Open
    {3, 10, kCross, false, false, {kTag, 16, 0, 0, 0}},          // Door_Close
    {4, 12, kCross, false, true, {kTag, 16, 150, 0, 0}},         // Door_Raise
    {5, 238, kCross, false, false, {kTag, 8, 0, 0, 0}},          // Floor_RaiseToLowestCeiling
    {6, 168, kCross, false, false, {kTag, 8, 16, 10, 0}},        // Ceiling_CrushAndRaiseDist
    {7, 217, kUse, false, false, {kTag, 2, 8, 0, 0}},            // Stairs_BuildUpDoom
    {8, 217, kCross, false, false, {kTag, 2, 8, 0, 0}},          // Stairs_BuildUpDoom
    {9, 250, kUse, false, false, {kTag, 4, 4, 0, 0}},            // Floor_Donut
    {10, 206, kCross, false, true, {kTag, 32, 105, 0, 0}},       // Plat_DownWaitUpStayLip
    {11, 243, kUse, false, false, {0, 0, 0, 0, 0}},              // Exit_Normal
    {12, 234, kCross, false, false, {kTag, 0, 0, 0, 0}},         // Light_MaxNeighbor
    {13, 112, kCross, false, false, {kTag, 255, 0, 0, 0}},       // Light_ChangeToValue
    {14, 230, kUse, false, false, {kTag, 4, 4, 0, 0}},           // Plat_UpByValueStayTx
    {15, 230, kUse, false, false, {kTag, 4, 3, 0, 0}},           // Plat_UpByValueStayTx
    {16, 249, kCross, false, false, {kTag, 16, 240, 0, 0}},      // Door_CloseWaitOpen
    {17, 232, kCross, false, false, {kTag, 5, 35, 0, 0}},        // Light_StrobeDoom
    {18, 25, kUse, false, false, {kTag, 8, 0, 0, 0}},            // Floor_RaiseToNearest
    {19, 242, kCross, false, false, {kTag, 8, 128, 0, 0}},       // Floor_LowerToHighest
    {20, 228, kUse, false, false, {kTag, 4, 0, 0, 0}},           // Plat_RaiseAndStayTx0
    {21, 206, kUse, false, false, {kTag, 32, 105, 0, 0}},        // Plat_DownWaitUpStayLip
    {22, 228, kCross, false, false, {kTag, 4, 0, 0, 0}},         // Plat_RaiseAndStayTx0
    {23, 21, kUse, false, false, {kTag, 8, 0, 0, 0}},            // Floor_LowerToLowest
    {24, 238, kImpactMissile, false, false, {kTag, 8, 0, 0, 0}}, // Floor_RaiseToLowestCeiling
    {25, 168, kCross, false, false, {kTag, 8, 8, 10, 0}},        // Ceiling_CrushAndRaiseDist
    {26, 13, kUse, true, false, {0, 16, 150, 130, kTag}},        // Door_LockedRaise
    {27, 13, kUse, true, false, {0, 16, 150, 131, kTag}},        // Door_LockedRaise
    {28, 13, kUse, true, false, {0, 16, 150, 129, kTag}},        // Door_LockedRaise
    {29, 12, kUse, false, false, {kTag, 16, 150, 0, 0}},         // Door_Raise
    {30, 240, kCross, false, false, {kTag, 8, 0, 0, 0}},         // Floor_RaiseByTexture
    {31, 11, kUse, false, false, {0, 16, kTag, 0, 0}},           // Door_Open
    {32, 13, kUse, false, true, {0, 16, 0, 130, kTag}},          // Door_LockedRaise
    {33, 13, kUse, false, true, {0, 16, 0, 129, kTag}},          // Door_LockedRaise
    {34, 13, kUse, false, true, {0, 16, 0, 131, kTag}},          // Door_LockedRaise
    {35, 112, kCross, false, false, {kTag, 35, 0, 0, 0}},        // Light_ChangeToValue
    {36, 242, kCross, false, false, {kTag, 32, 136, 0, 0}},      // Floor_LowerToHighest
    {37, 241, kCross, false, false, {kTag, 8, 0, 0, 0}},         // Floor_LowerToLowestTxTy
    {38, 21, kCross, false, false, {kTag, 8, 0, 0, 0}},          // Floor_LowerToLowest
    {39, 70, kCross, false, true, {0, kTag, 0, 0, 0}},           // Teleport
    {40, 201, kCross, false, false, {kTag, 8, 0, 1, 8}},         // Generic_Ceiling
    {41, 254, kUse, false, false, {kTag, 8, 0, 0, 0}},           // Ceiling_LowerToFloor
    {42, 10, kUse, true, false, {kTag, 16, 0, 0, 0}},            // Door_Close
    {43, 254, kUse, true, false, {kTag, 8, 0, 0, 0}},            // Ceiling_LowerToFloor
    {44, 43, kCross, false, false, {kTag, 8, 0, 2, 0}},          // Ceiling_LowerAndCrush
    {45, 242, kUse, true, false, {kTag, 8, 128, 0, 0}},          // Floor_LowerToHighest
    {46, 11, kImpactMissile, true, true, {kTag, 16, 0, 0, 0}},   // Door_Open
    {47, 228, kImpactMissile, false, false, {kTag, 4, 0, 0, 0}}, // Plat_RaiseAndStayTx0
    {48, 100, kCross, false, false, {64, 0, 0, 0, 0}},           // Scroll_Texture_Left
    {49, 168, kUse, false, false, {kTag, 8, 8, 10, 0}},          // Ceiling_CrushAndRaiseDist
    {50, 10, kUse, false, false, {kTag, 16, 0, 0, 0}},           // Door_Close
    {51, 244, kUse, false, false, {0, 0, 0, 0, 0}},              // Exit_Secret
    {52, 243, kCross, false, false, {0, 0, 0, 0, 0}},            // Exit_Normal
    {53, 207, kCross, false, false, {kTag, 8, 105, 0, 0}},       // Plat_PerpetualRaiseLip
    {54, 61, kCross, false, false, {kTag, 0, 0, 0, 0}},          // Plat_Stop
    {55, 99, kUse, false, false, {kTag, 8, 10, 2, 0}},           // Floor_RaiseAndCrushDoom
    {56, 99, kCross, false, false, {kTag, 8, 10, 2, 0}},         // Floor_RaiseAndCrushDoom
    {57, 44, kCross, false, false, {kTag, 0, 0, 0, 0}},          // Ceiling_CrushStop
    {58, 23, kCross, false, false, {kTag, 8, 24, 0, 0}},         // Floor_RaiseByValue
    {59, 239, kCross, false, false, {kTag, 8, 24, 0, 0}},        // Floor_RaiseByValueTxTy
    {60, 21, kUse, true, false, {kTag, 8, 0, 0, 0}},             // Floor_LowerToLowest
    {61, 11, kUse, true, false, {kTag, 16, 0, 0, 0}},            // Door_Open
    {62, 206, kUse, true, false, {kTag, 32, 105, 0, 0}},         // Plat_DownWaitUpStayLip
    {63, 12, kUse, true, false, {kTag, 16, 150, 0, 0}},          // Door_Raise
    {64, 238, kUse, true, false, {kTag, 8, 0, 0, 0}},            // Floor_RaiseToLowestCeiling
    {65, 99, kUse, true, false, {kTag, 8, 10, 2, 0}},            // Floor_RaiseAndCrushDoom
    {66, 230, kUse, true, false, {kTag, 4, 3, 0, 0}},            // Plat_UpByValueStayTx
    {67, 230, kUse, true, false, {kTag, 4, 4, 0, 0}},            // Plat_UpByValueStayTx
    {68, 228, kUse, true, false, {kTag, 4, 0, 0, 0}},            // Plat_RaiseAndStayTx0
    {69, 25, kUse, true, false, {kTag, 8, 0, 0, 0}},             // Floor_RaiseToNearest
    {70, 242, kUse, true, false, {kTag, 32, 136, 0, 0}},         // Floor_LowerToHighest
    {71, 242, kUse, false, false, {kTag, 32, 136, 0, 0}},        // Floor_LowerToHighest
    {72, 43, kCross, true, false, {kTag, 8, 0, 2, 0}},           // Ceiling_LowerAndCrush
    {73, 168, kCross, true, false, {kTag, 8, 8, 10, 0}},         // Ceiling_CrushAndRaiseDist
    {74, 44, kCross, true, false, {kTag, 0, 0, 0, 0}},           // Ceiling_CrushStop
    {75, 10, kCross, true, false, {kTag, 16, 0, 0, 0}},          // Door_Close
    {76, 249, kCross, true, false, {kTag, 16, 240, 0, 0}},       // Door_CloseWaitOpen
    {77, 168, kCross, true, false, {kTag, 8, 16, 10, 0}},        // Ceiling_CrushAndRaiseDist
    {78, 236, kUse, true, false, {kTag, 0, 0, 0, 0}},            // Floor_TransferNumeric
    {79, 112, kCross, true, false, {kTag, 35, 0, 0, 0}},         // Light_ChangeToValue
    {80, 234, kCross, true, false, {kTag, 0, 0, 0, 0}},          // Light_MaxNeighbor
    {81, 112, kCross, true, false, {kTag, 255, 0, 0, 0}},        // Light_ChangeToValue
    {82, 21, kCross, true, false, {kTag, 8, 0, 0, 0}},           // Floor_LowerToLowest
    {83, 242, kCross, true, false, {kTag, 8, 128, 0, 0}},        // Floor_LowerToHighest
    {84, 241, kCross, true, false, {kTag, 8, 0, 0, 0}},          // Floor_LowerToLowestTxTy
    {85, 101, kCross, false, false, {64, 0, 0, 0, 0}},           // Scroll_Texture_Right
    {86, 11, kCross, true, false, {kTag, 16, 0, 0, 0}},          // Door_Open
    {87, 207, kCross, true, false, {kTag, 8, 105, 0, 0}},        // Plat_PerpetualRaiseLip
    {88, 206, kCross, true, true, {kTag, 32, 105, 0, 0}},        // Plat_DownWaitUpStayLip
    {89, 61, kCross, true, false, {kTag, 0, 0, 0, 0}},           // Plat_Stop
    {90, 12, kCross, true, false, {kTag, 16, 150, 0, 0}},        // Door_Raise
    {91, 238, kCross, true, false, {kTag, 8, 0, 0, 0}},          // Floor_RaiseToLowestCeiling
    {92, 23, kCross, true, false, {kTag, 8, 24, 0, 0}},          // Floor_RaiseByValue
    {93, 239, kCross, true, false, {kTag, 8, 24, 0, 0}},         // Floor_RaiseByValueTxTy
    {94, 99, kCross, true, false, {kTag, 8, 10, 2, 0}},          // Floor_RaiseAndCrushDoom
    {95, 228, kCross, true, false, {kTag, 4, 0, 0, 0}},          // Plat_RaiseAndStayTx0
    {96, 240, kCross, true, false, {kTag, 8, 0, 0, 0}},          // Floor_RaiseByTexture
    {97, 70, kCross, true, true, {0, kTag, 0, 0, 0}},            // Teleport
    {98, 242, kCross, true, false, {kTag, 32, 136, 0, 0}},       // Floor_LowerToHighest
    {99, 13, kUse, true, false, {kTag, 64, 0, 130, 0}},          // Door_LockedRaise
    {100, 273, kCross, false, false, {kTag, 32, 16, 0, 0}},      // Stairs_BuildUpDoomCrush
    {101, 238, kUse, false, false, {kTag, 8, 0, 0, 0}},          // Floor_RaiseToLowestCeiling
    {102, 242, kUse, false, false, {kTag, 8, 128, 0, 0}},        // Floor_LowerToHighest
    {103, 11, kUse, false, false, {kTag, 16, 0, 0, 0}},          // Door_Open
    {104, 233, kCross, false, false, {kTag, 0, 0, 0, 0}},        // Light_MinNeighbor
    {105, 12, kCross, true, false, {kTag, 64, 150, 0, 0}},       // Door_Raise
    {106, 11, kCross, true, false, {kTag, 64, 0, 0, 0}},         // Door_Open
    {107, 10, kCross, true, false, {kTag, 64, 0, 0, 0}},         // Door_Close
    {108, 12, kCross, false, false, {kTag, 64, 150, 0, 0}},      // Door_Raise
    {109, 11, kCross, false, false, {kTag, 64, 0, 0, 0}},        // Door_Open
    {110, 10, kCross, false, false, {kTag, 64, 0, 0, 0}},        // Door_Close
    {111, 12, kUse, false, false, {kTag, 64, 150, 0, 0}},        // Door_Raise
    {112, 11, kUse, false, false, {kTag, 64, 0, 0, 0}},          // Door_Open
    {113, 10, kUse, false, false, {kTag, 64, 0, 0, 0}},          // Door_Close
    {114, 12, kUse, true, false, {kTag, 64, 150, 0, 0}},         // Door_Raise
    {115, 11, kUse, true, false, {kTag, 64, 0, 0, 0}},           // Door_Open
    {116, 10, kUse, true, false, {kTag, 64, 0, 0, 0}},           // Door_Close
    {117, 12, kUse, true, false, {0, 64, 150, kTag, 0}},         // Door_Raise
    {118, 11, kUse, false, false, {0, 64, kTag, 0, 0}},          // Door_Open
    {119, 25, kCross, false, false, {kTag, 8, 0, 0, 0}},         // Floor_RaiseToNearest
    {120, 206, kCross, true, false, {kTag, 64, 105, 0, 0}},      // Plat_DownWaitUpStayLip
    {121, 206, kCross, false, false, {kTag, 64, 105, 0, 0}},     // Plat_DownWaitUpStayLip
    {122, 206, kUse, false, false, {kTag, 64, 105, 0, 0}},       // Plat_DownWaitUpStayLip
    {123, 206, kUse, true, false, {kTag, 64, 105, 0, 0}},        // Plat_DownWaitUpStayLip
    {124, 244, kCross, false, false, {0, 0, 0, 0, 0}},           // Exit_Secret
    {125, 70, kMonsterCross, false, false, {0, kTag, 0, 0, 0}},  // Teleport
    {126, 70, kMonsterCross, true, false, {0, kTag, 0, 0, 0}},   // Teleport
    {127, 273, kUse, false, false, {kTag, 32, 16, 0, 0}},        // Stairs_BuildUpDoomCrush
    {128, 25, kCross, true, false, {kTag, 8, 0, 0, 0}},          // Floor_RaiseToNearest
    {129, 25, kCross, true, false, {kTag, 32, 0, 0, 0}},         // Floor_RaiseToNearest
    {130, 25, kCross, false, false, {kTag, 32, 0, 0, 0}},        // Floor_RaiseToNearest
    {131, 25, kUse, false, false, {kTag, 32, 0, 0, 0}},          // Floor_RaiseToNearest
    {132, 25, kUse, true, false, {kTag, 32, 0, 0, 0}},           // Floor_RaiseToNearest
    {133, 13, kUse, false, false, {kTag, 64, 0, 130, 0}},        // Door_LockedRaise
    {134, 13, kUse, true, false, {kTag, 64, 0, 129, 0}},         // Door_LockedRaise
    {135, 13, kUse, false, false, {kTag, 64, 0, 129, 0}},        // Door_LockedRaise
    {136, 13, kUse, true, false, {kTag, 64, 0, 131, 0}},         // Door_LockedRaise
    {137, 13, kUse, false, false, {kTag, 64, 0, 131, 0}},        // Door_LockedRaise
    {138, 112, kUse, true, false, {kTag, 255, 0, 0, 0}},         // Light_ChangeToValue
    {139, 112, kUse, true, false, {kTag, 35, 0, 0, 0}},          // Light_ChangeToValue
    {140, 35, kUse, false, false, {kTag, 8, 64, 0, 0}},          // Floor_RaiseByValueTimes8
    {141, 104, kCross, false, false, {kTag, 8, 8, 10, 0}},       // Ceiling_CrushAndRaiseSilentDist
    {142, 35, kCross, false, false, {kTag, 8, 64, 0, 0}},        // Floor_RaiseByValueTimes8
    {143, 230, kCross, false, false, {kTag, 4, 3, 0, 0}},        // Plat_UpByValueStayTx
    {144, 230, kCross, false, false, {kTag, 4, 4, 0, 0}},        // Plat_UpByValueStayTx
    {145, 254, kCross, false, false, {kTag, 8, 0, 0, 0}},        // Ceiling_LowerToFloor
    {146, 250, kCross, false, false, {kTag, 4, 4, 0, 0}},        // Floor_Donut
    {147, 35, kCross, true, false, {kTag, 8, 64, 0, 0}},         // Floor_RaiseByValueTimes8
    {148, 230, kCross, true, false, {kTag, 4, 3, 0, 0}},         // Plat_UpByValueStayTx
    {149, 230, kCross, true, false, {kTag, 4, 4, 0, 0}},         // Plat_UpByValueStayTx
    {150, 104, kCross, true, false, {kTag, 8, 8, 10, 0}},        // Ceiling_CrushAndRaiseSilentDist
    {151, 251, kCross, true, false, {kTag, 8, 8, 0, 0}},         // FloorAndCeiling_LowerRaise
    {152, 254, kCross, true, false, {kTag, 8, 0, 0, 0}},         // Ceiling_LowerToFloor
    {153, 235, kCross, false, false, {kTag, 0, 0, 0, 0}},        // Floor_TransferTrigger
    {154, 235, kCross, true, false, {kTag, 0, 0, 0, 0}},         // Floor_TransferTrigger
    {155, 250, kCross, true, false, {kTag, 4, 4, 0, 0}},         // Floor_Donut
    {156, 232, kCross, true, false, {kTag, 5, 35, 0, 0}},        // Light_StrobeDoom
    {157, 233, kCross, true, false, {kTag, 0, 0, 0, 0}},         // Light_MinNeighbor
    {158, 240, kUse, false, false, {kTag, 8, 0, 0, 0}},          // Floor_RaiseByTexture
    {159, 241, kUse, false, false, {kTag, 8, 0, 0, 0}},          // Floor_LowerToLowestTxTy
    {160, 239, kUse, false, false, {kTag, 8, 24, 0, 0}},         // Floor_RaiseByValueTxTy
    {161, 23, kUse, false, false, {kTag, 8, 24, 0, 0}},          // Floor_RaiseByValue
    {162, 207, kUse, false, false, {kTag, 8, 105, 0, 0}},        // Plat_PerpetualRaiseLip
    {163, 61, kUse, false, false, {kTag, 0, 0, 0, 0}},           // Plat_Stop
    {164, 168, kUse, false, false, {kTag, 8, 16, 10, 0}},        // Ceiling_CrushAndRaiseDist
    {165, 104, kUse, false, false, {kTag, 8, 8, 10, 0}},         // Ceiling_CrushAndRaiseSilentDist
    {166, 251, kUse, false, false, {kTag, 8, 8, 1998, 0}},       // FloorAndCeiling_LowerRaise
    {167, 43, kUse, false, false, {kTag, 8, 0, 2, 0}},           // Ceiling_LowerAndCrush
    {168, 44, kUse, false, false, {kTag, 0, 0, 0, 0}},           // Ceiling_CrushStop
    {169, 234, kUse, false, false, {kTag, 0, 0, 0, 0}},          // Light_MaxNeighbor
    {170, 112, kUse, false, false, {kTag, 35, 0, 0, 0}},         // Light_ChangeToValue
    {171, 112, kUse, false, false, {kTag, 255, 0, 0, 0}},        // Light_ChangeToValue
    {172, 232, kUse, false, false, {kTag, 5, 35, 0, 0}},         // Light_StrobeDoom
    {173, 233, kUse, false, false, {kTag, 0, 0, 0, 0}},          // Light_MinNeighbor
    {174, 70, kUse, false, true, {0, kTag, 0, 0, 0}},            // Teleport
    {175, 249, kUse, false, false, {kTag, 16, 240, 0, 0}},       // Door_CloseWaitOpen
    {176, 240, kUse, true, false, {kTag, 8, 0, 0, 0}},           // Floor_RaiseByTexture
    {177, 241, kUse, true, false, {kTag, 8, 0, 0, 0}},           // Floor_LowerToLowestTxTy
    {178, 35, kUse, true, false, {kTag, 8, 64, 0, 0}},           // Floor_RaiseByValueTimes8
    {179, 239, kUse, true, false, {kTag, 8, 24, 0, 0}},          // Floor_RaiseByValueTxTy
    {180, 23, kUse, true, false, {kTag, 8, 24, 0, 0}},           // Floor_RaiseByValue
    {181, 207, kUse, true, false, {kTag, 8, 105, 0, 0}},         // Plat_PerpetualRaiseLip
    {182, 61, kUse, true, false, {kTag, 0, 0, 0, 0}},            // Plat_Stop
    {183, 168, kUse, true, false, {kTag, 8, 16, 10, 0}},         // Ceiling_CrushAndRaiseDist
    {184, 168, kUse, true, false, {kTag, 8, 8, 10, 0}},          // Ceiling_CrushAndRaiseDist
    {185, 104, kUse, true, false, {kTag, 8, 8, 10, 0}},          // Ceiling_CrushAndRaiseSilentDist
    {186, 251, kUse, true, false, {kTag, 8, 8, 1998, 0}},        // FloorAndCeiling_LowerRaise
    {187, 43, kUse, true, false, {kTag, 8, 0, 2, 0}},            // Ceiling_LowerAndCrush
    {188, 44, kUse, true, false, {kTag, 0, 0, 0, 0}},            // Ceiling_CrushStop
    {189, 235, kUse, false, false, {kTag, 0, 0, 0, 0}},          // Floor_TransferTrigger
    {190, 235, kUse, true, false, {kTag, 0, 0, 0, 0}},           // Floor_TransferTrigger
    {191, 250, kUse, true, false, {kTag, 4, 4, 0, 0}},           // Floor_Donut
    {192, 234, kUse, true, false, {kTag, 0, 0, 0, 0}},           // Light_MaxNeighbor
    {193, 232, kUse, true, false, {kTag, 5, 35, 0, 0}},          // Light_StrobeDoom
    {194, 233, kUse, true, false, {kTag, 0, 0, 0, 0}},           // Light_MinNeighbor
    {195, 70, kUse, true, true, {0, kTag, 0, 0, 0}},             // Teleport
    {196, 249, kUse, true, false, {kTag, 16, 240, 0, 0}},        // Door_CloseWaitOpen
    {197, 243, kImpactMissile, false, false, {0, 0, 0, 0, 0}},   // Exit_Normal
    {198, 244, kImpactMissile, false, false, {0, 0, 0, 0, 0}},   // Exit_Secret
    {199, 253, kCross, false, false, {kTag, 8, 0, 0, 0}},        // Ceiling_LowerToLowest
    {200, 192, kCross, false, false, {kTag, 8, 0, 0, 0}},        // Ceiling_LowerToHighestFloor
    {201, 253, kCross, true, false, {kTag, 8, 0, 0, 0}},         // Ceiling_LowerToLowest
    {202, 192, kCross, true, false, {kTag, 8, 0, 0, 0}},         // Ceiling_LowerToHighestFloor
    {203, 253, kUse, false, false, {kTag, 8, 0, 0, 0}},          // Ceiling_LowerToLowest
    {204, 192, kUse, false, false, {kTag, 8, 0, 0, 0}},          // Ceiling_LowerToHighestFloor
    {205, 253, kUse, true, false, {kTag, 8, 0, 0, 0}},           // Ceiling_LowerToLowest
    {206, 192, kUse, true, false, {kTag, 8, 0, 0, 0}},           // Ceiling_LowerToHighestFloor
    {207, 71, kCross, false, true, {0, 2, kTag, 1, 0}},          // Teleport_NoFog
    {208, 71, kCross, true, true, {0, 2, kTag, 1, 0}},           // Teleport_NoFog
    {209, 71, kUse, false, true, {0, 2, kTag, 1, 0}},            // Teleport_NoFog
    {210, 71, kUse, true, true, {0, 2, kTag, 1, 0}},             // Teleport_NoFog
    {211, 231, kUse, true, false, {kTag, 0, 0, 0, 0}},           // Plat_ToggleCeiling
    {212, 231, kCross, true, false, {kTag, 0, 0, 0, 0}},         // Plat_ToggleCeiling
    {213, 210, kCross, false, false, {kTag, 0, 0, 0, 0}},        // Transfer_FloorLight
    {214, 224, kCross, false, false, {kTag, 6, 0, 0, 0}},        // Scroll_Ceiling
    {215, 223, kCross, false, false, {kTag, 6, 0, 0, 0}},        // Scroll_Floor
    {216, 223, kCross, false, false, {kTag, 6, 1, 0, 0}},        // Scroll_Floor
    {217, 223, kCross, false, false, {kTag, 6, 2, 0, 0}},        // Scroll_Floor
    {218, 222, kCross, false, false, {kTag, 2, 0, 0, 0}},        // Scroll_Texture_Model
    {219, 22, kCross, false, false, {kTag, 8, 0, 0, 0}},         // Floor_LowerToNearest
    {220, 22, kCross, true, false, {kTag, 8, 0, 0, 0}},          // Floor_LowerToNearest
    {221, 22, kUse, false, false, {kTag, 8, 0, 0, 0}},           // Floor_LowerToNearest
    {222, 22, kUse, true, false, {kTag, 8, 0, 0, 0}},            // Floor_LowerToNearest
    {223, 219, kCross, false, false, {kTag, 0, 0, 0, 0}},        // Sector_SetFriction
    {224, 218, kCross, false, false, {kTag, 0, 0, 1, 0}},        // Sector_SetWind
    {225, 220, kCross, false, false, {kTag, 0, 0, 1, 0}},        // Sector_SetCurrent
    {226, 227, kCross, false, false, {kTag, 0, 0, 1, 0}},        // PointPush_SetForce
    {227, 245, kCross, false, false, {kTag, 32, 0, 0, 0}},       // Elevator_RaiseToNearest
    {228, 245, kCross, true, false, {kTag, 32, 0, 0, 0}},        // Elevator_RaiseToNearest
    {229, 245, kUse, false, false, {kTag, 32, 0, 0, 0}},         // Elevator_RaiseToNearest
    {230, 245, kUse, true, false, {kTag, 32, 0, 0, 0}},          // Elevator_RaiseToNearest
    {231, 247, kCross, false, false, {kTag, 32, 0, 0, 0}},       // Elevator_LowerToNearest
    {232, 247, kCross, true, false, {kTag, 32, 0, 0, 0}},        // Elevator_LowerToNearest
    {233, 247, kUse, false, false, {kTag, 32, 0, 0, 0}},         // Elevator_LowerToNearest
    {234, 247, kUse, true, false, {kTag, 32, 0, 0, 0}},          // Elevator_LowerToNearest
    {235, 246, kCross, false, false, {kTag, 32, 0, 0, 0}},       // Elevator_MoveToFloor
    {236, 246, kCross, true, false, {kTag, 32, 0, 0, 0}},        // Elevator_MoveToFloor
    {237, 246, kUse, false, false, {kTag, 32, 0, 0, 0}},         // Elevator_MoveToFloor
    {238, 246, kUse, true, false, {kTag, 32, 0, 0, 0}},          // Elevator_MoveToFloor
    {239, 236, kCross, false, false, {kTag, 0, 0, 0, 0}},        // Floor_TransferNumeric
    {240, 236, kCross, true, false, {kTag, 0, 0, 0, 0}},         // Floor_TransferNumeric
    {241, 236, kUse, false, false, {kTag, 0, 0, 0, 0}},          // Floor_TransferNumeric
    {242, 209, kCross, false, false, {kTag, 0, 0, 0, 0}},        // Transfer_Heights
    {243, 215, kCross, false, true, {kTag, kTag, 0, 0, 0}},      // Teleport_Line
    {244, 215, kCross, true, true, {kTag, kTag, 0, 0, 0}},       // Teleport_Line
    {245, 224, kCross, false, false, {kTag, 5, 0, 0, 0}},        // Scroll_Ceiling
    {246, 223, kCross, false, false, {kTag, 5, 0, 0, 0}},        // Scroll_Floor
    {247, 223, kCross, false, false, {kTag, 5, 1, 0, 0}},        // Scroll_Floor
    {248, 223, kCross, false, false, {kTag, 5, 2, 0, 0}},        // Scroll_Floor
    {249, 222, kCross, false, false, {kTag, 1, 0, 0, 0}},        // Scroll_Texture_Model
    {250, 224, kCross, false, false, {kTag, 4, 0, 0, 0}},        // Scroll_Ceiling
    {251, 223, kCross, false, false, {kTag, 4, 0, 0, 0}},        // Scroll_Floor
    {252, 223, kCross, false, false, {kTag, 4, 1, 0, 0}},        // Scroll_Floor
    {253, 223, kCross, false, false, {kTag, 4, 2, 0, 0}},        // Scroll_Floor
    {254, 222, kCross, false, false, {kTag, 0, 0, 0, 0}},        // Scroll_Texture_Model
    {255, 225, kCross, false, false, {0, 0, 0, 0, 0}},           // Scroll_Texture_Offsets
    {256, 217, kCross, true, false, {kTag, 2, 8, 0, 0}},         // Stairs_BuildUpDoom
    {257, 273, kCross, true, false, {kTag, 32, 16, 0, 0}},       // Stairs_BuildUpDoomCrush
    {258, 217, kUse, true, false, {kTag, 2, 8, 0, 0}},           // Stairs_BuildUpDoom
    {259, 273, kUse, true, false, {kTag, 32, 16, 0, 0}},         // Stairs_BuildUpDoomCrush
    {260, 208, kCross, false, false, {kTag, 168, 0, 0, 0}},      // TranslucentLine
    {261, 211, kCross, false, false, {kTag, 0, 0, 0, 0}},        // Transfer_CeilingLight
    {262, 215, kCross, false, true, {kTag, kTag, 1, 0, 0}},      // Teleport_Line
    {263, 215, kCross, true, true, {kTag, kTag, 1, 0, 0}},       // Teleport_Line
    {264, 215, kMonsterCross, false, false, {kTag, kTag, 1, 0, 0}}, // Teleport_Line
    {265, 215, kMonsterCross, true, false, {kTag, kTag, 1, 0, 0}},  // Teleport_Line
    {266, 215, kMonsterCross, false, false, {kTag, kTag, 0, 0, 0}}, // Teleport_Line
    {267, 215, kMonsterCross, true, false, {kTag, kTag, 0, 0, 0}},  // Teleport_Line
    {268, 71, kMonsterCross, false, false, {0, 2, kTag, 1, 0}},     // Teleport_NoFog
    {269, 71, kMonsterCross, true, false, {0, 2, kTag, 1, 0}},      // Teleport_NoFog
    {270, 158, kCross, true, false, {kTag, 0, 0, 0, 0}},            // FS_Execute
    {271, 190, kCross, false, false, {kTag, 255, 0, 0, 0}},         // Static_Init
    {272, 190, kCross, false, false, {kTag, 255, 1, 0, 0}},         // Static_Init
    {273, 158, kCross, true, false, {kTag, 1, 0, 0, 0}},            // FS_Execute
    {274, 158, kCross, false, false, {kTag, 0, 0, 0, 0}},           // FS_Execute
    {275, 158, kCross, false, false, {kTag, 1, 0, 0, 0}},           // FS_Execute
    {276, 158, kUse, true, false, {kTag, 0, 0, 0, 0}},              // FS_Execute
    {277, 158, kUse, false, false, {kTag, 0, 0, 0, 0}},             // FS_Execute
    {278, 158, kImpactMissile, true, false, {kTag, 0, 0, 0, 0}},    // FS_Execute
    {279, 158, kImpactMissile, false, false, {kTag, 0, 0, 0, 0}},   // FS_Execute
    {280, 209, kCross, false, false, {kTag, 12, 0, 0, 0}},          // Transfer_Heights
    {281, 160, kCross, false, false, {kTag, 1, 0, 255, 0}},         // Sector_Set3DFloor
    {282, 190, kCross, false, false, {kTag, 1, 0, 0, 0}},           // Static_Init
    {284, 208, kCross, false, false, {kTag, 128, 0, 0, 0}},         // TranslucentLine
    {285, 208, kCross, false, false, {kTag, 192, 0, 0, 0}},         // TranslucentLine
    {286, 208, kCross, false, false, {kTag, 48, 0, 0, 0}},          // TranslucentLine
    {287, 208, kCross, false, false, {kTag, 128, 1, 0, 0}},         // TranslucentLine
    {288, 208, kCross, false, false, {kTag, 255, 0, 0, 0}},         // TranslucentLine
    {289, 160, kCross, false, false, {kTag, 1, 1, 255, 0}},         // Sector_Set3DFloor
    {300, 160, kCross, false, false, {kTag, 1, 1, 127, 0}},         // Sector_Set3DFloor
    {301, 160, kCross, false, false, {kTag, 2, 2, 127, 0}},         // Sector_Set3DFloor
    {302, 160, kCross, false, false, {kTag, 3, 6, 127, 0}},         // Sector_Set3DFloor
    {303, 160, kCross, false, false, {kTag, 3, 0, 0, 0}},           // Sector_Set3DFloor
    {304, 160, kCross, false, false, {kTag, 2, 2, 255, 0}},         // Sector_Set3DFloor
    {305, 160, kCross, false, false, {kTag, 3, 2, 0, 0}},           // Sector_Set3DFloor
    {306, 160, kCross, false, false, {kTag, 1, 0, 0, 0}},           // Sector_Set3DFloor
    {332, 160, kCross, false, false, {kTag, 4, 0, 0, 0}},           // Sector_Set3DFloor
    {333, 190, kCross, false, false, {kTag, 0, 0, 0, 0}},           // Static_Init
    {334, 190, kCross, false, false, {kTag, 1, 0, 0, 0}},           // Static_Init
    {335, 190, kCross, false, false, {kTag, 2, 0, 0, 0}},           // Static_Init
    {336, 182, kCross, false, false, {0, 0, 0, 0, 0}},              // Line_Mirror
    {337, 9, kCross, false, false, {0, 0, 0, 0, 0}},                // Line_Horizon
    {338, 138, kCross, false, false, {kTag, 24, 32, 0, 0}},         // Floor_Waggle
    {339, 138, kCross, false, false, {kTag, 12, 32, 0, 0}},         // Floor_Waggle
    {340, 181, kCross, false, false, {1, 0, 0, 0, 0}},              // Plane_Align
    {341, 181, kCross, false, false, {0, 1, 0, 0, 0}},              // Plane_Align
    {342, 181, kCross, false, false, {1, 1, 0, 0, 0}},              // Plane_Align
    {343, 181, kCross, false, false, {2, 0, 0, 0, 0}},              // Plane_Align
    {344, 181, kCross, false, false, {0, 2, 0, 0, 0}},              // Plane_Align
    {345, 181, kCross, false, false, {2, 2, 0, 0, 0}},              // Plane_Align
    {346, 181, kCross, false, false, {2, 1, 0, 0, 0}},              // Plane_Align
    {347, 181, kCross, false, false, {1, 2, 0, 0, 0}},              // Plane_Align
    {348, 15, kCross, false, false, {0, 0, 0, 0, 0}},               // Autosave
    {349, 15, kUse, false, false, {0, 0, 0, 0, 0}},                 // Autosave
    {350, 209, kCross, false, false, {kTag, 2, 0, 0, 0}},           // Transfer_Heights
    {351, 209, kCross, false, false, {kTag, 6, 0, 0, 0}},           // Transfer_Heights
    {352, 58, kCross, false, false, {kTag, 1, 0, 0, 0}},            // Sector_CopyScroller
    {353, 58, kCross, false, false, {kTag, 2, 0, 0, 0}},            // Sector_CopyScroller
    {354, 58, kCross, false, false, {kTag, 6, 0, 0, 0}},            // Sector_CopyScroller
    {400, 160, kCross, false, false, {kTag, 1, 0, 255, 0}},         // Sector_Set3DFloor
    {401, 160, kCross, false, false, {kTag, 1, 16, 255, 0}},        // Sector_Set3DFloor
    {402, 160, kCross, false, false, {kTag, 1, 32, 255, 0}},        // Sector_Set3DFloor
    {403, 160, kCross, false, false, {kTag, 2, 2, 255, 0}},         // Sector_Set3DFloor
    {404, 160, kCross, false, false, {kTag, 2, 2, 204, 0}},         // Sector_Set3DFloor
    {405, 160, kCross, false, false, {kTag, 2, 2, 153, 0}},         // Sector_Set3DFloor
    {406, 160, kCross, false, false, {kTag, 2, 2, 102, 0}},         // Sector_Set3DFloor
    {407, 160, kCross, false, false, {kTag, 2, 2, 51, 0}},          // Sector_Set3DFloor
    {408, 160, kCross, false, false, {kTag, 2, 2, 0, 0}},           // Sector_Set3DFloor
    {409, 208, kCross, false, false, {kTag, 204, 0, 0, 0}},         // TranslucentLine
    {410, 208, kCross, false, false, {kTag, 153, 0, 0, 0}},         // TranslucentLine
    {411, 208, kCross, false, false, {kTag, 101, 0, 0, 0}},         // TranslucentLine
    {412, 208, kCross, false, false, {kTag, 50, 0, 0, 0}},          // TranslucentLine
    {413, 160, kCross, false, false, {kTag, 1, 8, 255, 0}},         // Sector_Set3DFloor
    {414, 160, kCross, false, false, {kTag, 1, 8, 204, 0}},         // Sector_Set3DFloor
    {415, 160, kCross, false, false, {kTag, 1, 8, 153, 0}},         // Sector_Set3DFloor
    {416, 160, kCross, false, false, {kTag, 1, 8, 102, 0}},         // Sector_Set3DFloor
    {417, 160, kCross, false, false, {kTag, 1, 8, 51, 0}},          // Sector_Set3DFloor
    {422, 101, kCross, false, false, {64, 0, 0, 0, 0}},             // Scroll_Texture_Right
    {423, 102, kCross, false, false, {64, 0, 0, 0, 0}},             // Scroll_Texture_Up
    {424, 103, kCross, false, false, {64, 0, 0, 0, 0}},             // Scroll_Texture_Down
    {425, 221, kCross, false, false, {0, 64, 0, 0, 64}},            // Scroll_Texture_Both
    {426, 221, kCross, false, false, {0, 64, 0, 64, 0}},            // Scroll_Texture_Both
    {427, 221, kCross, false, false, {0, 0, 64, 0, 64}},            // Scroll_Texture_Both
    {428, 221, kCross, false, false, {0, 0, 64, 64, 0}},            // Scroll_Texture_Both
    {434, 23, kUse, false, false, {kTag, 8, 2, 0, 0}},              // Floor_RaiseByValue
    {435, 23, kUse, true, false, {kTag, 8, 2, 0, 0}},               // Floor_RaiseByValue
    {436, 23, kCross, false, false, {kTag, 8, 2, 0, 0}},            // Floor_RaiseByValue
    {437, 23, kCross, true, false, {kTag, 8, 2, 0, 0}},             // Floor_RaiseByValue
    {438, 23, kImpactMissile, false, false, {kTag, 8, 2, 0, 0}},    // Floor_RaiseByValue
    {439, 23, kImpactMissile, true, false, {kTag, 8, 2, 0, 0}},     // Floor_RaiseByValue
    {1024, 225, kCross, false, false, {0, kTag, 0, 8, 0}},          // Scroll_Texture_Offsets
    {1025, 225, kCross, false, false, {0, kTag, 1, 8, 0}},          // Scroll_Texture_Offsets
    {1026, 225, kCross, false, false, {0, kTag, 2, 8, 0}},          // Scroll_Texture_Offsets
};

// Where the Heretic game's table differs; it also has 515, which the Doom table lacks.
constexpr LineRow kHereticLines[] = {
    {7, 217, kUse, false, false, {kTag, 8, 8, 0, 0}},       // Stairs_BuildUpDoom
    {8, 217, kCross, false, false, {kTag, 8, 8, 0, 0}},     // Stairs_BuildUpDoom
    {10, 206, kCross, false, false, {kTag, 32, 105, 0, 0}}, // Plat_DownWaitUpStayLip
    {36, 242, kCross, false, false, {kTag, 32, 136, 1, 0}}, // Floor_LowerToHighest
    {49, 43, kUse, false, false, {kTag, 8, 0, 2, 0}},       // Ceiling_LowerAndCrush
    {70, 242, kUse, true, false, {kTag, 32, 136, 1, 0}},    // Floor_LowerToHighest
    {71, 242, kUse, false, false, {kTag, 32, 136, 1, 0}},   // Floor_LowerToHighest
    {88, 206, kCross, true, false, {kTag, 32, 105, 0, 0}},  // Plat_DownWaitUpStayLip
    {98, 242, kCross, true, false, {kTag, 32, 136, 1, 0}},  // Floor_LowerToHighest
    {99, 101, kCross, false, false, {64, 0, 0, 0, 0}},      // Scroll_Texture_Right
    {100, 12, kCross, true, false, {kTag, 48, 150, 0, 0}},  // Door_Raise
    {105, 244, kCross, false, false, {0, 0, 0, 0, 0}},      // Exit_Secret
    {106, 217, kCross, false, false, {kTag, 8, 16, 0, 0}},  // Stairs_BuildUpDoom
    {107, 217, kUse, false, false, {kTag, 8, 16, 0, 0}},    // Stairs_BuildUpDoom
    {515, 133, kCross, false, false, {0, 0, 0, 0, 0}},      // Thing_Destroy
};

// Row numbers by type, -1 for none: a line's row is found without a search.
constexpr uint16_t kPlainTypeCount = 1027;
using LineIndex = std::array<int16_t, kPlainTypeCount>;

// Inverts a table: the position is the line type and the content is the row number. A type at or
// past kPlainTypeCount would write outside the array, which a constant expression does not allow,
// so for the constexpr indexes below such a row stops the build.
template <std::size_t N> constexpr LineIndex index_rows(const LineRow (&table)[N]) {
    LineIndex index{};
    // The zeros from the braces above would read as row 0, which is a real row, so the array is
    // filled with -1 before the rows are entered.
    index.fill(-1);
    // Rows need not be sorted or gapless, since the type and not the loop counter gives the
    // position. In the Heretic table type 7 is entered as 0 and type 515 as 14.
    for (std::size_t i = 0; i < N; ++i)
        index[table[i].type] = static_cast<int16_t>(i);
    return index;
}

// The highest row type is 1026, which is why kPlainTypeCount is 1027. Gaps in the table keep -1:
// there is no row for 283, nor for 290 to 299.
constexpr LineIndex kDoomIndex = index_rows(kDoomLines);

// Marks the types whose row carries kTranslucentLine, so that is_translucency_type needs one array
// read and no row. As with index_rows, row types have to stay below kPlainTypeCount.
template <std::size_t N>
constexpr std::array<bool, kPlainTypeCount> translucency_types(const LineRow (&table)[N]) {
    // Starts out all false, which is the answer for a type without a row, such as 283.
    std::array<bool, kPlainTypeCount> types{};
    for (const LineRow& row : table)
        types[row.type] = row.special == kTranslucentLine;
    return types;
}

// The Heretic table changes none of these rows.
constexpr std::array<bool, kPlainTypeCount> kTranslucencyTypes = translucency_types(kDoomLines);
// Fifteen types have a row of their own here. The other entries are -1, which sends
// translate_doom_line on to the Doom table.
constexpr LineIndex kHereticIndex = index_rows(kHereticLines);

// Returns a pointer into the constant table, or null when the type has no row. The index must have
// been built from the same table, because its row numbers are used without checking them against
// N.
template <std::size_t N>
const LineRow* find_line_row(const LineRow (&table)[N], const LineIndex& index, uint16_t type) {
    // The bound is tested first, so the index is not read for a type of 1027 or more, which
    // includes the bit-coded types from 0x2F80 up. Row number 0 is valid, hence the test for >= 0
    // and not > 0.
    return type < kPlainTypeCount && index[type] >= 0 ? &table[index[type]] : nullptr;
}

// Boom's generalized types: each range gives one special, its trigger in the low three bits,
// and arguments chosen by masked bits of the type.
enum class Store : uint8_t { Set, Or, Monster, Constant };

// The value for one pattern of masked bits. The selector is compared with the bits in their place,
// not shifted down, so it must hold no bit outside the step's mask or it can't match. With mask
// 0x0018 the possible patterns are 0x0000, 0x0008, 0x0010 and 0x0018.
struct Choice {
    uint16_t selector;
    uint8_t value;
};

// One decoding step of a range: mask the type, find the choice with that pattern, then store its
// value or raise the monster flag. If no choice fits, the step does nothing and the argument keeps
// what it held. Set overwrites, Or adds bits to an earlier result, and Constant stores its first
// value without looking at the type.
struct GeneralizedStore {
    Store kind;
    int8_t arg; // -1 for the monster flag
    // Should cover bits that vary within the range, because the whole type is masked, range number
    // included. In the crusher range, 0x2F80 to 0x2FFF, just the low seven bits vary, so a mask
    // with 0x0080 would find that bit set for each type.
    uint16_t mask;
    std::array<Choice, 8> choices; // ends at the first value 0 unless it is choice 0
    // How many choices the decoding loop looks at. Unlisted entries are {0, 0}, so a count that is
    // too high would act on them: 5 instead of 4 in the door step for argument 1 would turn its 16
    // for pattern 0x0000 into 0, as the last match wins.
    uint8_t count;
};

// Builds a step that raises the monster flag when the masked bits equal the selector. The mask may
// be wider than the selector to demand that other bits are clear: with 0x0C20 and 0x0020, type
// 0x6020 passes, but 0x6420 does not, since it leaves 0x0420.
constexpr GeneralizedStore monster(uint16_t mask, uint16_t selector) {
    // The choice's value 1 is not read for this kind; the match alone sets the flag.
    return {Store::Monster, -1, mask, {{{selector, 1}}}, 1};
}

// Arguments 1 and 2 read the same two bits and so come out equal, and argument 4 is 10 whatever
// the type. Type 0x2FD9 gives 64, 64, 1 and 10 for arguments 1 to 4.
constexpr GeneralizedStore kCrusherStores[] = {
    monster(0x0020, 0x0020),
    {Store::Set, 1, 0x0018, {{{0x0000, 8}, {0x0008, 16}, {0x0010, 32}, {0x0018, 64}}}, 4},
    {Store::Set, 2, 0x0018, {{{0x0000, 8}, {0x0008, 16}, {0x0010, 32}, {0x0018, 64}}}, 4},
    {Store::Set, 3, 0x0040, {{{0x0040, 1}}}, 1},
    {Store::Constant, 4, 0, {{{0, 10}}}, 1},
};
// Pattern 0x0000 has no choice in the last step, so argument 3 then stays as it was. Type 0x3248
// gives 4, 8 and 2 for arguments 1 to 3.
constexpr GeneralizedStore kStairStores[] = {
    monster(0x0020, 0x0020),
    {Store::Set, 1, 0x0018, {{{0x0000, 2}, {0x0008, 4}, {0x0010, 16}, {0x0018, 32}}}, 4},
    {Store::Set, 2, 0x00C0, {{{0x0000, 4}, {0x0040, 8}, {0x0080, 16}, {0x00C0, 24}}}, 4},
    {Store::Set, 3, 0x0300, {{{0x0100, 1}, {0x0200, 2}, {0x0300, 3}}}, 3},
};
// The four steps read separate bits and write separate targets, so their order makes no difference
// here. Type 0x35D1 gives 64, 80 and 2 for arguments 1 to 3.
constexpr GeneralizedStore kLiftStores[] = {
    monster(0x0020, 0x0020),
    {Store::Set, 1, 0x0018, {{{0x0000, 16}, {0x0008, 32}, {0x0010, 64}, {0x0018, 128}}}, 4},
    {Store::Set, 2, 0x00C0, {{{0x0000, 8}, {0x0040, 24}, {0x0080, 40}, {0x00C0, 80}}}, 4},
    {Store::Set, 3, 0x0300, {{{0x0000, 1}, {0x0100, 2}, {0x0200, 3}, {0x0300, 4}}}, 4},
};
// Has no monster step, so that flag stays as the caller left it. Bit 0x0020 feeds two arguments:
// set, it makes argument 2 equal 1; clear, it makes argument 3 equal 34. Argument 4 is built in
// two steps: type 0x3A40 gets 1 from pattern 0x0040, and bit 0x0200 then adds 128 to make 129.
constexpr GeneralizedStore kLockedDoorStores[] = {
    {Store::Set, 1, 0x0018, {{{0x0000, 16}, {0x0008, 32}, {0x0010, 64}, {0x0018, 128}}}, 4},
    {Store::Set, 2, 0x0020, {{{0x0020, 1}}}, 1},
    {Store::Set, 3, 0x0020, {{{0x0000, 34}}}, 1},
    {Store::Set,
     4,
     0x01C0,
     {{{0x0000, 100},
       {0x0040, 1},
       {0x0080, 2},
       {0x00C0, 3},
       {0x0100, 4},
       {0x0140, 5},
       {0x0180, 6},
       {0x01C0, 101}}},
     8},
    {Store::Or, 4, 0x0200, {{{0x0200, 128}}}, 1},
};
// The monster bit is 0x0080 here, because 0x0020 belongs to the pattern for argument 2. Type
// 0x3D2B gives 32, 65 and 34 for arguments 1 to 3, with a repeatable use trigger.
constexpr GeneralizedStore kDoorStores[] = {
    monster(0x0080, 0x0080),
    {Store::Set, 1, 0x0018, {{{0x0000, 16}, {0x0008, 32}, {0x0010, 64}, {0x0018, 128}}}, 4},
    {Store::Set, 2, 0x0060, {{{0x0000, 64}, {0x0020, 65}, {0x0040, 66}, {0x0060, 67}}}, 4},
    {Store::Set, 3, 0x0300, {{{0x0000, 8}, {0x0100, 34}, {0x0200, 69}, {0x0300, 240}}}, 4},
};
// Ceilings and floors decode alike.
constexpr GeneralizedStore kPlaneStores[] = {
    monster(0x0C20, 0x0020),
    {Store::Set, 1, 0x0018, {{{0x0000, 8}, {0x0008, 16}, {0x0010, 32}, {0x0018, 64}}}, 4},
    {Store::Set, 2, 0x0380, {{{0x0300, 24}, {0x0380, 32}}}, 2},
    {Store::Set,
     3,
     0x0380,
     {{{0x0000, 1}, {0x0080, 2}, {0x0100, 3}, {0x0180, 4}, {0x0200, 5}, {0x0280, 6}}},
     6},
    {Store::Set, 4, 0x0C00, {{{0x0000, 0}, {0x0400, 1}, {0x0800, 2}, {0x0C00, 3}}}, 4},
    {Store::Or, 4, 0x0060, {{{0x0020, 4}, {0x0040, 8}, {0x0060, 12}}}, 3},
    {Store::Or, 4, 0x1000, {{{0x1000, 16}}}, 1},
};

// A block of types that share one special and one list of decoding steps. Both ends belong to the
// range.
struct GeneralizedRange {
    uint16_t first, last;
    uint16_t special;
    // The span does not own the steps; it points at the constexpr arrays above, which live as long
    // as the program. Order matters where steps write the same argument, since a Set after an Or
    // would erase the added bits. For floor type 0x7952 argument 4 is set to 2, becomes 10 with 8
    // added, and ends as 26 with 16 added.
    std::span<const GeneralizedStore> stores; // applied in this order
};

// Shared by the locked and the plain door range, so the push-trigger rule in translate_generalized
// covers both with one comparison.
constexpr uint16_t kGenericDoor = 202;

// The ranges adjoin without overlap from 0x2F80 to 0x7FFF, so at most one fits a type and their
// order does not affect the result. They start above 1026, the last plain type, so a type can't
// have both a row and a range. A new range has to keep both rules.
constexpr std::array<GeneralizedRange, 7> kGeneralized = {{
    {0x2F80, 0x2FFF, 284, kCrusherStores}, // Generic_CrusherDist
    {0x3000, 0x33FF, 204, kStairStores},   // Generic_Stairs
    {0x3400, 0x37FF, 203, kLiftStores},    // Generic_Lift
    {0x3800, 0x3BFF, kGenericDoor, kLockedDoorStores},
    {0x3C00, 0x3FFF, kGenericDoor, kDoorStores},
    {0x4000, 0x5FFF, 201, kPlaneStores}, // Generic_Ceiling
    {0x6000, 0x7FFF, 200, kPlaneStores}, // Generic_Floor
}};

// Indexed by type & 7: walk, switch, gun and push triggers, each once and many times.
constexpr std::array<Activation, 8> kGeneralizedTriggers = {kCross,  kCross,  kUse, kUse,
                                                            kImpact, kImpact, kUse, kUse};

// Decodes a type from one of the ranges into line and returns true, or returns false and leaves
// line as it was. The caller must have put the tag in argument 0 first. An argument that no step
// stores keeps its value from entry, and the monster flag is raised but not cleared here, so line
// should come in fresh.
bool translate_generalized(uint16_t type, TranslatedLine& line) {
    for (const GeneralizedRange& range : kGeneralized) {
        if (type < range.first || type > range.last)
            continue;
        // The special depends on the range alone. The bits of the type affect just the arguments,
        // the monster flag, the trigger and the repeat flag.
        line.special = range.special;
        for (const GeneralizedStore& store : range.stores) {
            if (store.kind == Store::Constant) {
                line.args[store.arg] = store.choices[0].value;
                continue;
            }
            // There is no early exit after a match, which changes nothing as long as the selectors
            // within a step differ, as they do in the tables above. Finding no match is normal:
            // floor type 0x7952 has pattern 0x0100 under mask 0x0380, which the step for argument
            // 2 does not list, so that argument is left alone.
            for (std::size_t c = 0; c < store.count; ++c) {
                if ((type & store.mask) != store.choices[c].selector)
                    continue;
                // Tested before the other kinds because a monster step has -1 as its argument
                // number, which must not be used to index line.args.
                if (store.kind == Store::Monster)
                    line.monster = true;
                else if (store.kind == Store::Or)
                    line.args[store.arg] |= store.choices[c].value;
                else
                    line.args[store.arg] = store.choices[c].value;
            }
        }
        // Provisional, since the last test in this block can still widen a crossing trigger for
        // monsters. Type 0x3D2B has 3 in its low bits, which is a use trigger.
        line.activation = kGeneralizedTriggers[type & 7];
        // The triggers come in pairs, once and then many times, so the lowest bit tells the two
        // apart.
        line.repeat = (type & 1) != 0;
        // Patterns 6 and 7 share their activation with 2 and 3, so the arguments have to carry the
        // difference. A door keeps its tag and gets 128 added to argument 2; the other specials
        // get 0 in place of the tag. Door type 0x3D2F turns 65 into 193, and lift type 0x3406 ends
        // with 0, 16, 8 and 1 for arguments 0 to 3. This must follow the steps, whose Set would
        // overwrite the 128.
        if ((type & 7) >= 6) { // push triggers
            if (range.special == kGenericDoor)
                line.args[2] |= 128;
            else
                line.args[0] = 0;
        }
        // Has to wait for the steps, which decide the monster flag, and for the trigger lookup.
        // Floor type 0x6020 has the flag and trigger 0, so it changes from kCross to kAnyCross.
        // Use and impact triggers keep their activation even when the flag is set.
        if (line.monster && line.activation == kCross)
            line.activation = kAnyCross;
        return true;
    }
    // Reached by types below 0x2F80 or above 0x7FFF, with nothing written to line.
    return false;
}

// Sector specials: the game's type bits, looked up; Boom's flag bits moved up by 3.
struct SectorTable {
    // The type mask and the Boom mask of a table must share no bits, or a bit would count twice.
    // Bits in neither mask, such as 0x4000, do not reach the result.
    uint16_t type_mask;
    uint16_t boom_mask;
    std::span<const uint16_t> values;     // by type; a type past the end keeps its number
    // Has to be as long as values, because translate_doom_sector checks the type against
    // values.size() alone before it reads from both.
    std::span<const bool> boom_bits_kept; // false: the Boom bits replace the value
};

// Covers types 0 to 24. The mask lets through numbers up to 31, so 25 to 31 have no entry and keep
// their own number. Types 21 to 24 become 1 to 4.
constexpr uint16_t kDoomSectorValues[] = {0,  65, 66, 67, 68, 69, 0,  71, 72, 1024, 74, 75, 76,
                                          77, 78, 79, 80, 81, 82, 83, 84, 1,  2,    3,  4};
// False for types 0, 6 and 9. Type 9 gives 1024, or 0x0400, which is also where raw bit 0x0080
// ends up, so the two could not be told apart if they were combined. The kept values lie below
// 0x0100, the lowest place a moved bit can take, and so stay readable beside the Boom bits.
constexpr bool kDoomSectorKept[] = {false, true, true, true, true, true, false, true, true,
                                    false, true, true, true, true, true, true,  true, true,
                                    true,  true, true, true, true, true, true};
// Covers types 0 to 51, while 52 to 63 keep their own number. Some shared types have other values
// than in the Doom list: type 4 gives 84 here and 68 there.
constexpr uint16_t kHereticSectorValues[] = {
    0,   65,  66,  67,  84,  82,  0,   85,  72,  1024, 74,  75,  76,  77,  78,  79,  83,  81,
    82,  83,  225, 226, 227, 228, 229, 230, 231, 232,  233, 234, 235, 236, 237, 238, 239, 240,
    241, 242, 243, 244, 40,  41,  42,  43,  44,  45,   46,  47,  48,  49,  50,  51};
// False at 0, 6 and 9, as in the Doom list. Kept values reach 244 and the lowest moved bit is
// 0x0200, so a value and its Boom bits do not overlap.
constexpr bool kHereticSectorKept[] = {
    false, true, true, true, true, true, false, true, true, false, true, true, true,
    true,  true, true, true, true, true, true,  true, true, true,  true, true, true,
    true,  true, true, true, true, true, true,  true, true, true,  true, true, true,
    true,  true, true, true, true, true, true,  true, true, true,  true, true, true};

// The order matters: translate_doom_sector uses the result of game == Game::Heretic as the
// position, 0 or 1. The Heretic table must therefore be second, and any other game gets the first.
constexpr std::array<SectorTable, 2> kSectorTables = {{
    {0x001F, 0x3FE0, kDoomSectorValues, kDoomSectorKept},
    {0x003F, 0x0FC0, kHereticSectorValues, kHereticSectorKept},
}};

} // namespace

// Answers from the raw line type, before any translation. Types of 1027 and up, the bit-coded ones
// among them, give false without reading the array.
bool is_translucency_type(uint16_t type) {
    return type < kPlainTypeCount && kTranslucencyTypes[type];
}

// Tries type 0, then a plain row, then a bit-coded range, and the first that fits decides alone.
// The flags are read for plain rows, where a secret line can lose its monster activation. The tag
// lands wherever the row has kTag; for a range it goes to argument 0.
TranslatedLine translate_doom_line(Game game, uint16_t type, int16_t tag, uint16_t flags) {
    TranslatedLine line;
    // Neither the tables nor the ranges hold type 0, so without this exit it would run through to
    // the last return and lose its tag.
    if (type == 0) {
        line.args[0] = tag; // the engine keeps the tag there
        return line;
    }
    // Heretic's rows are asked first because they override Doom's: type 99 is special 101 there,
    // but 13 in the Doom table.
    const LineRow* row =
        game == Game::Heretic ? find_line_row(kHereticLines, kHereticIndex, type) : nullptr;
    // Also the normal path for a Heretic type without a row of its own, such as 1 or 11.
    if (!row)
        row = find_line_row(kDoomLines, kDoomIndex, type);
    if (row) {
        line.special = row->special;
        // kTag may occur more than once or not at all. Type 243 with tag 5 gives 5, 5, 0, 0, 0,
        // while type 11 gives five zeros and the tag is dropped.
        for (std::size_t i = 0; i < 5; ++i)
            line.args[i] = row->args[i] == kTag ? tag : row->args[i];
        line.activation = row->activation;
        line.repeat = row->repeat;
        // Not yet final: the secret test below clears it for a use-activated row, whatever its
        // special. A secret type 1 loses the flag, while a secret type 4, which is triggered by
        // crossing, keeps it.
        line.monster = row->monster;
        // Monsters may not open secret doors.
        if ((translated_line_flags(game, flags) & kSecretBit) && line.activation == kUse)
            line.monster = false;
        return line;
    }
    line.args[0] = tag; // before the range's stores, which may clear it again
    if (translate_generalized(type, line))
        return line;
    // A new object is returned because line already has the tag in argument 0. Type 283 ends here,
    // and so does 515 when the game is not Heretic.
    return TranslatedLine{}; // a number no table knows: no special, no arguments
}

// Splits the raw number into type and Boom bits, looks up the type and joins the two again. The
// result needs more than 16 bits, since Doom's top Boom bit 0x2000 moves to 0x10000; callers that
// want the 16-bit key pass it on to the functions below.
int64_t translate_doom_sector(Game game, int16_t raw) {
    const SectorTable& rule = kSectorTables[game == Game::Heretic];
    // Taken as unsigned so that the masks and the 0x8000 test work on the 16 bits as stored,
    // without a sign extended above them.
    const auto r = static_cast<uint16_t>(raw);
    const int64_t type = r & rule.type_mask;
    // Raw bit 0x0020 moves to 0x0100. Doom's 0x0021 therefore has type 1 and high 0x0100, and
    // comes out as 65 | 256, which is 321.
    const int64_t high = int64_t(r & rule.boom_mask) << 3;
    // The upper half is filled with ones, so the value stays negative while the type and Boom bits
    // remain below. Raw 0x8001 gives -65535, with its type still 1 and not turned into 65.
    if (r & 0x8000) // negative: the engine skips the lookup
        return int64_t(int32_t(0xFFFF0000u | uint32_t(type | high)));
    // Guards both lookups below, as the type mask allows numbers past the end of the lists. Doom's
    // raw 0x0039 has type 25 and returns 25 | 256, which is 281.
    if (type >= int64_t(rule.values.size()))
        return type | high;
    if (rule.boom_bits_kept[type])
        return rule.values[type] | high;
    // For types 0, 6 and 9 the looked-up value counts as long as no Boom bit is set. Doom's raw 9
    // gives 1024, but raw 0x0029, the same type with one Boom bit, gives 256.
    return high == 0 ? rule.values[type] : high;
}

// Keeps the low 16 bits and reads them as signed, so anything above is lost. The value -65535
// becomes 1, 0x10000 becomes 0, and 0x8100 becomes -32512.
int16_t sector_special_key(int64_t translated) {
    return static_cast<int16_t>(static_cast<uint16_t>(translated & 0xFFFF));
}

namespace {

// MBF21's instant death, by the two kind bits 0x0000 and 0x0100 under 0x8000.
constexpr SectorDamage kInstantDeath[] = {{999999, 1, 0, "InstantDeath"},
                                          {1000000, 1, 256, "InstantDeath"}};

} // namespace

// Takes the value made by translate_doom_sector and not the raw number, because the tests read the
// bits at their moved places. Without the instant-death pattern the result holds the plain 16-bit
// key and no damage entry is named.
SectorKeys translated_sector_keys(int64_t translated) {
    // Comparing with 0x0200 demands that bit 0x0200 is clear, since the table has rows for just
    // the kinds 0x0000 and 0x0100. Bit 0x0100 then picks the row: clear gives the first, with
    // 999999, and set gives the second, with 1000000. The key is cut to 15 bits, so it can't be
    // negative here. The address points into a constant array, so the caller has nothing to free.
    if ((translated & kSectorAltDamage) && !(translated & kSectorKillMonsters) &&
        (translated & 0x0300) < 0x0200)
        return {static_cast<int16_t>(translated & 0x7FFF), &kInstantDeath[(translated >> 8) & 1]};
    return {sector_special_key(translated)};
}

// The same three numbers match whatever the game, as none is passed in.
bool is_teleport_destination(int16_t type) {
    return type == 14 || type == 9044 || type == 9043;
}
