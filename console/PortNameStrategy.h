#pragma once
// Port-name strategies: each knows one way the instrument's ports are named
// (by a driver, or by the program listing them). A strategy tells whether a
// port list holds names of its kind, finds the instrument's port sets in the
// lists and orders ports and sets of its kind ahead of all others.
#include "console/TPortSet.h"

#include <QList>

class CPortNameStrategy {
public:
    // Some input or output name is of this strategy's kind.
    virtual bool matches(const TPortList& inputs, const TPortList& outputs) const = 0;
    // The port sets of the devices named in the two lists.
    virtual QList<TPortSet> portSets(const TPortList& inputs, const TPortList& outputs) const = 0;
    // Below 0 keeps a before b, above 0 puts b first, 0 has no opinion.
    virtual int compareInputs(const TPortEntry& a, const TPortEntry& b) const = 0;
    virtual int compareOutputs(const TPortEntry& a, const TPortEntry& b) const = 0;
    virtual int comparePortSets(const TPortSet& a, const TPortSet& b) const = 0;

protected:
    // The strategies are library-wide constants, never deleted through this.
    ~CPortNameStrategy() = default;
};

// The instrument's own USB driver on a Mac: "VELKOR NEBLA-T QE 2 Port4".
class CPortNameStrategyMac : public CPortNameStrategy {
public:
    bool matches(const TPortList& inputs, const TPortList& outputs) const override;
    QList<TPortSet> portSets(const TPortList& inputs, const TPortList& outputs) const override;
    int compareInputs(const TPortEntry& a, const TPortEntry& b) const override;
    int compareOutputs(const TPortEntry& a, const TPortEntry& b) const override;
    int comparePortSets(const TPortSet& a, const TPortSet& b) const override;
};

// The same ports as the partner's sequencer host lists them: the device name twice.
class CPortNameStrategyMacTamrel : public CPortNameStrategy {
public:
    bool matches(const TPortList& inputs, const TPortList& outputs) const override;
    QList<TPortSet> portSets(const TPortList& inputs, const TPortList& outputs) const override;
    int compareInputs(const TPortEntry& a, const TPortEntry& b) const override;
    int compareOutputs(const TPortEntry& a, const TPortEntry& b) const override;
    int comparePortSets(const TPortSet& a, const TPortSet& b) const override;
};

// The USB driver on Windows WDM: "2- Velkor NEBLA-T QE-1".
class CPortNameStrategyWDM : public CPortNameStrategy {
public:
    bool matches(const TPortList& inputs, const TPortList& outputs) const override;
    QList<TPortSet> portSets(const TPortList& inputs, const TPortList& outputs) const override;
    int compareInputs(const TPortEntry& a, const TPortEntry& b) const override;
    int compareOutputs(const TPortEntry& a, const TPortEntry& b) const override;
    int comparePortSets(const TPortSet& a, const TPortSet& b) const override;
};

// The legacy Windows USB MIDI driver: "VELKOR USB IN 1-4", "VELKOR USB OUT 1-1".
class CPortNameStrategyWinLegacy : public CPortNameStrategy {
public:
    bool matches(const TPortList& inputs, const TPortList& outputs) const override;
    QList<TPortSet> portSets(const TPortList& inputs, const TPortList& outputs) const override;
    int compareInputs(const TPortEntry& a, const TPortEntry& b) const override;
    int compareOutputs(const TPortEntry& a, const TPortEntry& b) const override;
    int comparePortSets(const TPortSet& a, const TPortSet& b) const override;
};

// The FireWire music network's ports: "NEBLA-TOLLAN 2". Orders ports only.
class CPortNameStrategyVNET : public CPortNameStrategy {
public:
    bool matches(const TPortList& inputs, const TPortList& outputs) const override;
    QList<TPortSet> portSets(const TPortList& inputs, const TPortList& outputs) const override;
    int compareInputs(const TPortEntry& a, const TPortEntry& b) const override;
    int compareOutputs(const TPortEntry& a, const TPortEntry& b) const override;
    int comparePortSets(const TPortSet& a, const TPortSet& b) const override;
};

// FireWire ports: "NEBLA-TOLLAN(2) Main". Orders ports only.
class CPortNameStrategyFW : public CPortNameStrategy {
public:
    bool matches(const TPortList& inputs, const TPortList& outputs) const override;
    QList<TPortSet> portSets(const TPortList& inputs, const TPortList& outputs) const override;
    int compareInputs(const TPortEntry& a, const TPortEntry& b) const override;
    int compareOutputs(const TPortEntry& a, const TPortEntry& b) const override;
    int comparePortSets(const TPortSet& a, const TPortSet& b) const override;
};

// The one object of each strategy, for the library's lifetime.
extern const CPortNameStrategyMac g_portNameStrategyMac;
extern const CPortNameStrategyMacTamrel g_portNameStrategyMacTamrel;
extern const CPortNameStrategyWDM g_portNameStrategyWDM;
extern const CPortNameStrategyWinLegacy g_portNameStrategyWinLegacy;
extern const CPortNameStrategyVNET g_portNameStrategyVNET;
extern const CPortNameStrategyFW g_portNameStrategyFW;

using TPortNameStrategyList = QList<const CPortNameStrategy*>;

// Mac, MacTamrel, WDM, WinLegacy: the order in which they are asked about USB ports.
TPortNameStrategyList usbPortNameStrategies();
// VNET, then FW.
TPortNameStrategyList networkPortNameStrategies();

// The ordering the port name manager applies with a strategy list: entry 0
// stays; neighbours are compared by the strategies in list order, the first
// non-zero answer deciding (above 0 swaps), in passes until one swaps nothing.
TPortList orderPorts(const TPortList& ports, const TPortNameStrategyList& strategies, bool output);
QList<TPortSet> orderPortSets(const QList<TPortSet>& sets, const TPortNameStrategyList& strategies);
