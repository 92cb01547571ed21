#pragma once
// Names of the SDK's classes, for headers that only pass pointers to them.

// Interfaces the engine implements and the game core calls by slot.
class GkDLLUtilityIFaceBase;
class GkDLLInterfaceIFaceBase;
class GkDLLEngineIFaceBase;
class GkDLLEntityIFaceBase;
class GkDLLZAStarIFaceBase;
class GkDLLXmlIFaceBase;
class GkDLLPythonIFaceBase;
class GkDLLSymbolIFaceBase;
class GkDLLIniParserIFaceBase;
class GkDLLFeatureIFaceBase;
class GkDLLRouteIFaceBase;
class GkDLLRiverIFaceBase;
class GkDLLPlotBuilderIFaceBase;
class GkDLLFlagEntityIFaceBase;
class ZDataStreamBase;

// Handles the engine makes and the game core only passes back.
class GkXmlHandle;
class GkAStarState;
class GkPopup;
class GkSymbol;
class GkFeature;
class GkRoute;
class GkRiver;
class GkPlotBuilder;
class GkFlagEntity;
class GkIniParser;
class GkCacheObject;
struct GkPathNode;

// Classes the game core exports.
class GkGlobals;
class GkInitCore;
class GkXMLLoadUtility;
class GkArtFileMgr;
class GkMapGenerator;
class GkEventReporter;
class GkGame;
class GkPlayer;
class GkPlayerAI;
class GkTeam;
class GkTeamAI;
class GkMap;
class GkPlot;
class GkEntity;
class GkUnit;
class GkCity;
class GkSelectionGroup;
class GkMissionDefinition;
class GkBattleDefinition;
class GkBattleRound;
class GkDeal;
class GkDiploParameters;
class GkMessageData;
class GkMessageControl;
class GkGameTextMgr;
class GkDllTranslator;
class GkDLLButtonPopup;
class GkPopupInfo;
class GkDLLWidgetData;
class GkTalkingHeadMessage;
class GkGlobeLayerData;
class GkFractal;
class GkRandom;
class GkWStringBuffer;
struct GkPopupReturn;

// Info classes.
class GkInfoBase;
class GkScalableInfo;
class GkActionInfo;
class GkInterfaceModeInfo;
class GkCursorInfo;
class GkEraInfo;
class GkMissionInfo;
class GkEntityEventInfo;
class GkEffectInfo;
class GkColorInfo;
class GkPlayerColorInfo;
class GkLandscapeInfo;
class GkBuildInfo;
class GkTerrainInfo;
class GkFeatureInfo;
class GkImprovementInfo;
class GkBonusInfo;
class GkRouteModelInfo;
class GkRiverModelInfo;
class GkCivilizationInfo;
class GkLeaderHeadInfo;
class GkWorldInfo;
class GkGraphicOptionInfo;
class GkPlayerOptionInfo;
class GkArtInfoAsset;
class GkArtInfoUnit;
class GkArtInfoBuilding;
class GkArtInfoLeaderhead;
class GkArtInfoTerrain;
class GkArtInfoFeature;
class GkArtInfoImprovement;
class GkArtInfoBonus;

// Python's object, as the interpreter's own headers name it.
struct _object;
typedef _object PyObject;
