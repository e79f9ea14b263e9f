#pragma once
// The three skin categories: hats and bodies for the hider, looks for the seeker.
namespace vorla {

enum class SkinType { Hat = 0, Body = 1, Vorla = 2 };

}  // namespace vorla
