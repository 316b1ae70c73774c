#pragma once
// The model only refers to scene objects; the engine and the renderers own them.
namespace tarnwick::engine {
class GameObject;
class Mesh;
}  // namespace tarnwick::engine

// Types of the rules, world generation and rendering that the model refers to by pointer.
namespace tarnwick::shared::game {
class City;
class Unit;
class Player;
class Building;
class CommercialExchange;
class DiplomacyProposition;
}  // namespace tarnwick::shared::game

namespace tarnwick::shared::hex {
class HexMap;
class HexIsland;
class HexGrid;
}  // namespace tarnwick::shared::hex
