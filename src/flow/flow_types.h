#pragma once
// The kinds the match, the levels and their spawn points share. The numbers are content:
// maps and scenes write them.
namespace vorla {

// The side the player controls.
enum class ControlType { Seek = 0, Hide = 1 };
enum class GameMode { Default = 0, Bonus = 1 };
enum class SpawnerType { SeekControl = 0, SeekBot = 1, HideControl = 2, HideBot = 3 };

}  // namespace vorla
