/*
 * Declares the closed sets of values that the rest of the program chooses from, grouped by
 * namespace into map hexes, game rules, interface and networking. Every list goes through
 * VARDO_ENUM, which takes the type name first and the members after it, so a value and its text
 * come from one spelling. Because that text is what gets stored and sent, renaming a member
 * changes the data format and not just the source. No member is given an explicit number, so its
 * place in the list is the only order it has. The header holds no state or functions of its own,
 * and including it also brings in the biome header.
 */
#pragma once
// The enumerations that key the data tables and travel by name in saved games and messages.
#include "model/BiomeEnum.h"
#include "model/EnumNames.h"

namespace tarnwick::shared::hex {
// Neither hex list has a None member, so code that needs to express "not set" must do so outside
// these types. HexVisibility has three states rather than two: a test for "not Hidden" accepts
// FogOfWar as well as Visible, so compare against the exact state wanted. FogOfWar comes after
// Visible, which means that the order can't be read as a scale running from unseen to fully seen.
VARDO_ENUM(HexTypeEnum, SixVertices, SevenVertices)
VARDO_ENUM(HexVisibility, Hidden, Visible, FogOfWar)
}  // namespace tarnwick::shared::hex

namespace tarnwick::shared::game {

// Many lists in this namespace repeat a member, such as None or Worker, which compiles only
// because each type keeps its members in its own scope; a stored name therefore means nothing
// without its type. The place of None varies: first in TechnologyTypeEnum, last in
// CivilizationEnum, absent from UnitAbilityTypeEnum. In UnitTypeEnum it is 53rd of 57, so a loop
// that stops there misses Tank, Triplane, Barbarian and Spy. Never convert between lists by
// position: Roads is second in UrbanImprovementTypeEnum but seventh in TerrainImprovementTypeEnum.
// UnitActionEnum has both Nothing and None, which are distinct values.
VARDO_ENUM(UnitDimensionEnum, Land, Naval, Air, None)
VARDO_ENUM(UnitCombatTypeEnum, Ranged, Melee, RangedAndMelee, Mounted, Siege, Gunpowder, Armored, Bomber,
           Fighter, Bomb, None)
VARDO_ENUM(UnitAbilityTypeEnum, BaseBonus, CityBonus, RangedBonus, BonusAgainstUnitType, IgnoreTerrainCost,
           NoDefenseBonus, CannotEnterDeepOcean, Withdraw, Interception, Evasion, CanSee, Heal, Carry,
           Invisible, CannotCaptureCity)
VARDO_ENUM(UnitActionEnum, City, Move, Nothing, Disband, Attack, Rest, Bombarde, Improve, Repair, Clean,
           Trade, Defend, None, Die, GoForEmbark, WaitOnUnit, Sentry, GoForDesembark, Alert, AutoImprove,
           Upgrade, Promotion, RoadTo, Explore, AirTransport)
VARDO_ENUM(UnitSymbolEnum, Aircraft, Bomb, Civilian, Helico, Horse, Marine, Missile, Naval, Tank, Warrior,
           Worker, Bomber, Jet, Submarine, Battleship, Caravel, Frigate, Canon, Sword, Catapult, Archer)
VARDO_ENUM(UnitTypeEnum, Settler, Worker, WorkBoat, Caravan, CargoShip, Warrior, Scout, Archer, Spearman,
           ChariotArcher, Trireme, CompositeBowman, Catapult, Swordsman, Horseman, Crossbowman, Trebuchet,
           Longswordman, Pikeman, Knight, Cannon, Musketman, Lancer, Caravel, Frigate, Artillery, Rifleman,
           Cavalry, Ironclad, AntiAircraftGun, Infantry, Destroyer, Battleship, Carrier, Submarine,
           RocketArtillery, AntiTankGun, MobileSAM, Marine, Bomber, Fighter, HelicopterGunship, AtomicBomb,
           MechanizedInfantry, MissileCruiser, NuclearSubmarine, ModernArmor, MechWarrior, StealthBomber,
           JetFighter, GuidedMissile, NuclearMissile, None, Tank, Triplane, Barbarian, Spy)
VARDO_ENUM(TechnologyTypeEnum, None, Agriculture, Pottery, Animal_Husbandry, Archery, Mining, Sailing,
           Calendar, Writing, Trapping, The_Wheel, Masonry, Bronze_Working, Optics, Horseback_Riding,
           Mathematics, Construction, Philosophy, Drama_and_Poetry, Currency, Engineering, Iron_Working,
           Theology, Civil_Service, Guilds, Metal_Casting, Compass, Education, Chivalry, Machinery, Physics,
           Steel, Astronomy, Acoustics, Banking, Printing_Press, Gunpowder, Navigation, Architecture,
           Economics, Metallurgy, Chemistry, Archeology, Scientific_Theory, Industrialization, Rifling,
           Military_Science, Fertilizer, Biology, Electricity, Steam_Power, Dynamite, Refrigeration, Radio,
           Replaceable_Part, Flight, Railroad, Plastics, Electronics, Ballistics, Combustion, Penicillin,
           Atomic_Theory, Radar, Combined_Arms, Ecology, Nuclear_Fission, Rocketry, Computers,
           Telecommunication, Mobile_Tactics, Advanced_Ballistics, Satellites, Robotics, Lasers, The_Internet,
           Globalization, Particle_Physics, Nuclear_Fusion, Nanotechnology, Stealth)
VARDO_ENUM(TechnologyCategoryEnum, Health, Army, Money, Culture, Search, Expansion)
VARDO_ENUM(CivilizationAgeEnum, Ancient, Medieval, Industrial, Modern)
VARDO_ENUM(ResourceTypeEnum, None, Milk, Wheat, Banana, Corn, Meat, Fish, Wine, Gold, Coal, Horse, Sheep, Oil,
           Uranium, Sugar, Iron, Aluminium, Stone, Gems, Marble, Ivory, Citrus, Whale)
VARDO_ENUM(TerrainImprovementTypeEnum, None, Farm, Fort, Lumber_Mill, Mine, Trading_Post, Roads, Railroads,
           Camp, Fishing_Boats, Offshore_Platform, Oil_well, Pasture, Plantation, Quarry)
VARDO_ENUM(UrbanImprovementTypeEnum, None, Roads, Railroads)
VARDO_ENUM(CivilizationEnum, American, English, French, German, Russian, Chinese, Egyptian, Greek, Indian,
           Japanese, Portuguese, Roman, Spanish, Turkish, Persian, Indonesian, Austrian, Burma, Polish, Mayan,
           Aztec, Canadian, Brazilian, Arabian, Slovak, Serbian, Sweden, Mongolian, None)
VARDO_ENUM(CivilizationAbilityEnum, Merchant, LandedElite, Worker, WarriorCode, MilitaryTradition,
           FreeThought, MaritimInfra, MerchantNavy, CulturalCenters, LandUnitBonus, DiscountTile50,
           NavalUnitBonus, WorldWonderDouble, BarbarianMoreGold, StrategicResourceBonus,
           WonderProductionBonus, UnhappinessCitiesHalved, FishingBoatBonus, BonusProductionCapitalBuilding,
           GoldCultureBonusWonder, ShipPromotion, LuxuryResourceBonus, CitiesGoldBonus, CitiesCultureBonus,
           MountedUnitBonus, BonusUnitKilled, TheatreBonus, MilitaryBuildingConstructionBonus,
           TradeRouteBonus, ExpansionBonus, SettlerProdBonus, HealthBuildingConstructionBonus,
           FreeMonumentTradingPostBonus, MinerBuildingBonus, MeleeUnitBonus, ForestJungleBonus, DesertMaster,
           Scientist)
VARDO_ENUM(RaceTypeEnum, Human)
VARDO_ENUM(DiplomacyTypeEnum, None, Unknown, Friend, Ally, War)
VARDO_ENUM(PlayerActionTypeEnum, None, DeclareWar, AskForPeace, AskForWar, BeAllied, Exchange, PrepareForWar)
VARDO_ENUM(NotificationTypeEnum, None, UnitAttacked, CityAttacked, UnitDestroyed, CityDestroyed, CityCaptured,
           UnitCaptured, EnemyUnitsApproaching, WWConstructedByOther, CityConstructionQueueEmpty, WarDeclared,
           PeaceDeclared, UnitNoAction, CityNoFood, SearchNothing, WWConstructed, PlayerEliminated,
           SpyArrested, SpySabotage, SpyStealTech, CitySabotage, CitySpyDiscovered, TechStolen, SpyInfo)
VARDO_ENUM(CombatResultTypeEnum, None, Balance, LowVictory, HighVictory, CompleteVictory, LowDefeat,
           HighDefeat, CompleteDefeat)
VARDO_ENUM(ExplosionTypeEnum, None, Rock, Balistic, Obus, Missile, Nuke, BigObus)
VARDO_ENUM(WeaponTypeEnum, None, Sword, Spear, Axe, Arrow, Cannon, Musket, Rock, MachineGun, HeavyMachineGun,
           Rifle, MissileSolSol, MissileSolAir)
VARDO_ENUM(BuildingCategoryEnum, Health, Cultural, Military, Marketing, Research, Manufactory)
VARDO_ENUM(BuildingTypeEnum, None, Palace, Barracks, Circus, Granary, Library, Monument, Stone_Works, Walls,
           Water_Mill, Aqueduct, Colosseum, Courthouse, Lighthouse, Market, Mint, Stable, Temple, Armory,
           Castle, Forge, Garden, Harbor, Workshop, Arsenal, Observatory, Opera_House, Seaport, Theatre,
           Windmill, Factory, Hospital, Hydro_plant, Military_Academy, Museum, Public_School, Stock_Exchange,
           Broadcast_Tower, Military_Base, Research_Lab, Stadium, Medical_Lab, Nuclear_Plant, Solar_Plant,
           Spaceship_Factory, WW_Temple_of_Artemis, WW_Great_Library, WW_Pyramids, WW_Stonehenge, WW_Colossus,
           WW_Great_Lighthouse, WW_Great_Wall, WW_Hanging_Gardens, WW_Angkor_Wat, WW_Chichen_Itza,
           WW_Hagia_Sophia, WW_Machu_Picchu, WW_Notre_Dame, WW_Forbidden_Palace, WW_Himeji_Castle,
           WW_Porcelain_Tower, WW_Sistine_Chapel, WW_Taj_Mahal, WW_Big_Ben, WW_Bradenburg_Gate, WW_Louvre,
           WW_Effel_Tower, WW_Kremlin, WW_Statue_Of_Liberty, WW_Cristo_Redentor, WW_Pentagon,
           WW_Sydney_Opera_House, WW_International_Space_Station, WW_United_Nations, Amphitheater, University,
           U_Ironworks, Bank, Zoo, WW_Globe_Theatre, U_Manhattan_Project, WW_Hubble_Telescope, Wealth,
           Science, Caravansary, Coffee_House, Floating_Gardens, PaperMill, BurialTomb, Hanse, Mughal_Fort,
           Candi, Pyramid, Satrap_Court, Ducal_Stable, Krepost, HooverDam, BritishMuseum, Pantheon, Odeon,
           Feitoria, Forum, Citadel, Hammam, CNTower, AncientNara, AnandaPahto, Pelourinho, Mosque, Airport,
           Slagin, Smederevo_Fortress, Drottningholm, Blue_Sky_Tower, Constabulary, Police_Station,
           WW_Great_Firewall, National_Intelligence_Agency, LandTowerDefense, EnergyShield, AirTowerDefense)
VARDO_ENUM(AdvisorTypeEnum, None, Domestic, Economic, Military, Scientist)
VARDO_ENUM(AdvisorEventTypeEnum, None, WhenGameStarted, TechnologyEarned, UnitTypeConstructed,
           UnitDimensionConstructed, EnemyUnitApproaching, BenefitExchangeWithOther, HelpNeededForCity,
           HelpNeededForOther, TechnologySuggestion, UnitSuggestion, Explanation, CityConstructed,
           CoastalCityConstructed)
VARDO_ENUM(AdvisorScreenPosEnum, Center, UpRight, UpLeft, Left, Right, DownRight, DownLeft, CenterUp,
           CenterDown)
VARDO_ENUM(AIDifficultyLevelEnum, Easy, Normal, Hard, VeryHard)
VARDO_ENUM(VictoryConditionEnum, Supremacy, Discovery, Cultural, Score)
VARDO_ENUM(PlayerControlEnum, Human, IA, Barbarian)
VARDO_ENUM(PlayerStatusEnum, None, Ready, Busy, Playing, Loading)

}  // namespace tarnwick::shared::game

namespace tarnwick::shared::ui {
// The empty choice differs from list to list here: ConstructTypeEnum calls it Nothing,
// TooltipArrow calls it None, and CityManageEnum has none at all, so generic code can't look for
// one shared name. The arrow's opposite can't be found with a single offset either. Left and Right
// are second and fourth, two places apart, as are Top and Bottom, but TopLeft and BottomRight are
// sixth and ninth, three apart, while TopRight and BottomLeft are neighbours. Use an explicit
// mapping when an arrow has to flip.
VARDO_ENUM(ConstructTypeEnum, Nothing, Unit, Building)
VARDO_ENUM(CityManageEnum, Expansion, Production, Science, Balanced, Custom, Gold)
VARDO_ENUM(TooltipArrow, None, Left, Top, Right, Bottom, TopLeft, TopRight, BottomLeft, BottomRight)
}  // namespace tarnwick::shared::ui

namespace tarnwick::shared::net {
// Standalone is a location like Lan and Wan, so a game without a network is still described by an
// ordinary value and a switch over this type needs a branch for it. PartyMode likewise has just
// two states and no member for "no party", which has to be tracked separately. For the preset
// messages below, the CM_ prefix is part of the name that is sent, so sender and receiver must
// agree on the full spelling, and a new message also needs its translation on the receiving side.
VARDO_ENUM(NetGameLocationEnum, Standalone, Lan, Wan)
VARDO_ENUM(PartyMode, Created, Joined)
// Preset messages to every player of a party, sent by member name and translated on receipt.
VARDO_ENUM(CustomMessageEnum, CM_QuitGame, CM_GameBlocked)
}  // namespace tarnwick::shared::net
