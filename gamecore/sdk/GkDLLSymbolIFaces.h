/*
 * Splits the map-object calls into one table of pure virtual slots per kind of object, with the
 * objects themselves passed around as pointers to empty types. A caller creates an object through
 * its table and hands the pointer back as an argument on later calls. The tables are not related
 * by inheritance; the handle types are, so a river pointer can go on to the route table and from
 * there to the symbol table without a cast.
 */
#pragma once
// Interfaces for map symbols that the engine does not draw itself: symbols, features, routes, rivers and
// the ini-file parser (root slots 3-6 and 8). The engine answers them with stubs; several slots pass
// their call on to the interface they build on. Declaration order is slot order (trailing numbers).
#include "GkForward.h"

#include <string>

// The handle types have neither members nor virtual functions, so a pointer tells the game core
// nothing about the object, and dynamic_cast cannot turn a GkSymbol pointer back into a derived
// one.
class GkSymbol
{};

class GkFeature : public GkSymbol
{};

class GkRoute : public GkSymbol
{};

// Deriving from GkRoute rather than directly from GkSymbol is what lets river slots pass their
// argument to route slots.
class GkRiver : public GkRoute
{};

class GkIniParser
{};

class GkDLLSymbolIFaceBase
{
public:
    // The reserved entries hold positions. Removing this one would move createSymbol from slot 1
    // to slot 0 and shift all that follows.
    virtual void reserved0() = 0;                            // 0
    virtual GkSymbol* createSymbol() = 0;                    // 1
    virtual void reserved2(GkSymbol* symbol, bool flag) = 0; // 2
    virtual void reserved3() = 0;                            // 3
    virtual void reserved4() = 0;                            // 4
    virtual void reserved5(GkSymbol* symbol, bool flag) = 0; // 5
    // Also reached from the feature and route tables, whose handles convert implicitly to
    // GkSymbol*.
    virtual bool IsHidden(GkSymbol* symbol) = 0;             // 6
    virtual void reserved7(GkSymbol* symbol) = 0;            // 7
    virtual int getID(GkSymbol* symbol) = 0;                 // 8
    virtual int getSymbol(GkSymbol* symbol) = 0;             // 9
    virtual void reserved10() = 0;                           // 10

protected:
    GkDLLSymbolIFaceBase() = default;
    GkDLLSymbolIFaceBase(const GkDLLSymbolIFaceBase&) = default;
    GkDLLSymbolIFaceBase& operator=(const GkDLLSymbolIFaceBase&) = default;
    ~GkDLLSymbolIFaceBase() = default;
};

class GkDLLIniParserIFaceBase
{
public:
    virtual GkIniParser* create(const char* file) = 0;                                      // 0
    // Takes the pointer by reference, so the argument must be the caller's own GkIniParser*
    // variable, not a temporary or a converted copy.
    virtual void destroy(GkIniParser*& parser) = 0;                                         // 1
    // GetKeyValue has no group parameter, so the parser handle is the only link between a lookup
    // and the group named here.
    virtual bool SetGroupKey(GkIniParser* parser, const char* group) = 0;                   // 2
    virtual bool GetKeyValue(GkIniParser* parser, const char* key, bool* value) = 0;        // 3
    // The type of the destination picks the overload: a short* argument lands here, an int* in the
    // next one. Changing a variable's type therefore changes the slot called.
    virtual bool GetKeyValue(GkIniParser* parser, const char* key, short* value) = 0;       // 4
    virtual bool GetKeyValue(GkIniParser* parser, const char* key, int* value) = 0;         // 5
    virtual bool GetKeyValue(GkIniParser* parser, const char* key, float* value) = 0;       // 6
    // The one overload that takes a reference; pass the string itself, not its address.
    virtual bool GetKeyValue(GkIniParser* parser, const char* key, std::string& value) = 0; // 7

protected:
    GkDLLIniParserIFaceBase() = default;
    GkDLLIniParserIFaceBase(const GkDLLIniParserIFaceBase&) = default;
    GkDLLIniParserIFaceBase& operator=(const GkDLLIniParserIFaceBase&) = default;
    ~GkDLLIniParserIFaceBase() = default;
};

class GkDLLFeatureIFaceBase
{
public:
    virtual GkFeature* createFeature() = 0;                         // 0
    virtual void reserved1() = 0;                                   // 1
    virtual GkFeature* getFeature(GkPlot* plot) = 0;                // 2
    virtual void reserved3() = 0;                                   // 3
    virtual void reserved4() = 0;                                   // 4
    virtual void reserved5() = 0;                                   // 5
    // Returns the string by value, so text allocated in the engine is freed by the caller. Both
    // sides must share one heap and one std::string layout.
    virtual std::string pickDummyTag(int feature, int variety) = 0; // 6
    virtual void reserved7() = 0;                                   // 7
    virtual void reserved8(GkFeature* feature, bool flag) = 0;      // 8: symbol slot 2
    virtual void reserved9(GkFeature* feature, bool flag) = 0;      // 9: symbol slot 5
    // Slot numbers differ between tables for the same question: 10 here, 6 for symbols.
    virtual bool IsHidden(GkFeature* feature) = 0;                  // 10: symbol slot 6
    virtual void reserved11(GkFeature* feature) = 0;                // 11: symbol slot 7

protected:
    GkDLLFeatureIFaceBase() = default;
    GkDLLFeatureIFaceBase(const GkDLLFeatureIFaceBase&) = default;
    GkDLLFeatureIFaceBase& operator=(const GkDLLFeatureIFaceBase&) = default;
    ~GkDLLFeatureIFaceBase() = default;
};

class GkDLLRouteIFaceBase
{
public:
    virtual GkRoute* createRoute() = 0;                    // 0
    virtual void reserved1() = 0;                          // 1
    virtual GkRoute* getRoute(GkPlot* plot) = 0;           // 2
    virtual void reserved3(GkRoute* route, bool flag) = 0; // 3: symbol slot 2
    virtual void reserved4(GkRoute* route, bool flag) = 0; // 4: symbol slot 5
    // The middle step for rivers: a river's IsHidden goes from river slot 4 to this slot 5 and
    // then to symbol slot 6.
    virtual bool IsHidden(GkRoute* route) = 0;             // 5: symbol slot 6
    virtual void reserved6(GkRoute* route) = 0;            // 6: symbol slot 7
    virtual int getConnectionMask(GkRoute* route) = 0;     // 7
    virtual void reserved8() = 0;                          // 8

protected:
    GkDLLRouteIFaceBase() = default;
    GkDLLRouteIFaceBase(const GkDLLRouteIFaceBase&) = default;
    GkDLLRouteIFaceBase& operator=(const GkDLLRouteIFaceBase&) = default;
    ~GkDLLRouteIFaceBase() = default;
};

// Unlike features and routes, rivers have no lookup by plot here, so the pointer from createRiver
// has to be kept for later calls.
class GkDLLRiverIFaceBase
{
public:
    virtual GkRiver* createRiver() = 0;                    // 0
    virtual void reserved1() = 0;                          // 1
    virtual void reserved2(GkRiver* river, bool flag) = 0; // 2: route slot 3
    virtual void reserved3(GkRiver* river, bool flag) = 0; // 3: route slot 4
    virtual bool IsHidden(GkRiver* river) = 0;             // 4: route slot 5
    virtual void reserved5(GkRiver* river) = 0;            // 5: route slot 6

protected:
    GkDLLRiverIFaceBase() = default;
    GkDLLRiverIFaceBase(const GkDLLRiverIFaceBase&) = default;
    GkDLLRiverIFaceBase& operator=(const GkDLLRiverIFaceBase&) = default;
    // Protected and non-virtual: deleting through an interface pointer does not compile, and no
    // destructor entry disturbs the slot numbers.
    ~GkDLLRiverIFaceBase() = default;
};
