#pragma once

#include "service/local_service.h"
#include "settings/service_settings.h"
#include "tests/support/qt_wait.h"
#include "tests/support/service_client.h"
#include "tests/support/temp_folder.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <string>

// The origin of the counter page that the service's tests allow.
inline const QString kServiceOrigin = QStringLiteral("http://counter.example:8080");

// What the service's tests share, over the program they run it beside: the
// window, or the engine alone. The program gives DataPath(), SettingsPath(),
// WriteSettings(), OpenProgram() and Engine().
template <class Program> class ServiceFixture : public Program {
protected:
    // The program with the service as the program starts it, on a free port.
    void OpenWithService(const std::string& main, const std::string& service) {
        Port = FreePort();
        this->WriteSettings(main + "[CONFIG]\r\nPATH=" + this->DataPath() +
                            "\r\n[SERVICE]\r\nPORT=" + std::to_string(Port) +
                            "\r\nORIGINS=" + kServiceOrigin.toStdString() + "\r\n" + service);
        this->OpenProgram();
        Service = StartLocalService(this->SettingsPath(), true, this->Engine());
        ASSERT_NE(Service, nullptr);
    }

    void TearDown() override {
        Service.reset();
        Program::TearDown();
    }

    std::unique_ptr<ServiceClient> Connect(const QString& origin = {}, const QString& query = {}) {
        auto client = std::make_unique<ServiceClient>(Port, origin, query);
        EXPECT_TRUE(RunEventLoopUntil([&] {
            return client->Socket.state() == QAbstractSocket::ConnectedState || client->Closed;
        }));
        return client;
    }

    QString ProgramToken() const {
        return QString::fromStdString(ReadServiceSettings(this->SettingsPath()).Value.PROGRAMTOKEN);
    }

    QStringList Records() const {
        return QString::fromStdString(ReadBytes(this->DataPath() + "/KORAVEN/Data.txt"))
            .split("\r\n", Qt::SkipEmptyParts)
            .mid(1);
    }

    quint16 Port = 0;
    std::unique_ptr<LocalService> Service;
};
