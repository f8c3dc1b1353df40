#pragma once
// Binding a page to its memory again, letting it go and binding it once more:
// the page keeps exactly one notifier per address it follows, none once let
// go, and the notifier it follows still hears what the core is given.
#include "framework/memapi/SimpleNotifier.h"
#include "include/IMemAPI.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace notifier_rebind {

struct Row {
    const char* name;
    QObject* page;
    std::function<void(IMemAPI*)> setMemory;
    // The addresses the page's own notifiers follow.
    QStringList addresses;
    // One of them, written through the core once the page is bound again.
    QString followed;
    // Only the page's direct children count (its sub-pages follow their own).
    bool directOnly = false;
};

inline QList<CSimpleNotifier_tollan*> notifiersAt(const Row& row, const QString& address) {
    QList<CSimpleNotifier_tollan*> found;
    const auto all = row.page->findChildren<CSimpleNotifier_tollan*>(
        row.directOnly ? Qt::FindDirectChildrenOnly : Qt::FindChildrenRecursively);
    for (CSimpleNotifier_tollan* each : all)
        if (each->namedAddress() == address) found << each;
    return found;
}

inline void expectNotifiers(const Row& row, int expected, const char* when) {
    for (const QString& address : row.addresses)
        EXPECT_EQ(notifiersAt(row, address).size(), expected) << when << ": " << address.toStdString();
}

// settle lets queued deliveries run; the row's page starts bound once.
inline void expectRebindsCleanly(const Row& row, IMemAPI& core, const std::function<void()>& settle) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(row.addresses.contains(row.followed));
    expectNotifiers(row, 1, "bound once");
    row.setMemory(&core);
    settle();
    expectNotifiers(row, 1, "bound twice");
    row.setMemory(nullptr);
    settle();
    expectNotifiers(row, 0, "let go");
    row.setMemory(&core);
    settle();
    expectNotifiers(row, 1, "bound again");

    const QList<CSimpleNotifier_tollan*> followed = notifiersAt(row, row.followed);
    ASSERT_EQ(followed.size(), 1);
    CSimpleNotifier_tollan* notifier = followed.front();
    const short block = notifier->block;
    const short parameter = notifier->parameter;
    const short channel = notifier->channel;
    const int before = core.MAPI_getIndParam(block, parameter, channel, false, nullptr);
    const int minimum = core.MAPI_getIndParamMin(block, parameter, channel, nullptr);
    const int other = before == minimum ? minimum + 1 : minimum;
    int heard = 0;
    QObject listener;
    QObject::connect(notifier, &CSimpleNotifier_tollan::valueChanged, &listener, [&heard](int) { ++heard; });
    ASSERT_EQ(core.MAPI_setIndParam(block, parameter, channel, other, 0, IMemAPI::EPostAction_Default), S_OK);
    settle();
    EXPECT_EQ(notifier->getValue(), other);
    EXPECT_GT(heard, 0);
    ASSERT_EQ(core.MAPI_setIndParam(block, parameter, channel, before, 0, IMemAPI::EPostAction_Default),
              S_OK);
    settle();
    EXPECT_EQ(notifier->getValue(), before);
}

} // namespace notifier_rebind
