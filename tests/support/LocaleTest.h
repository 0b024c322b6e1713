#pragma once

#include "core/text/TextUtils.h"

#include <QLocale>
#include <QString>
#include <clocale>
#include <gtest/gtest.h>

// A test run once per locale name: number conversions must not depend on the process locale.
class LocaleTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        // A locale missing here is a missing install step (scripts/install-deps), not a case to pass over.
        if (!std::setlocale(LC_ALL, GetParam()))
            GTEST_FAIL() << "locale " << GetParam() << " is not installed: run scripts/install-deps";
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam()).section(u'.', 0, 0)));
        InitGSxBigInt();
    }
    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(QLocale::c());
    }
};
