// The folder's claim within one process: a second claimer runs in a thread of
// its own, as a second start would in a process of its own, while this
// thread's event loop lets the holder answer. Whole programs are tried by
// tests/e2e/single_instance_test.py.
#pragma once

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "ui/SingleInstance.h"

class SingleInstanceTest : public ::testing::Test {
protected:
    using TClaim = TSingleInstance::TClaim;

    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        before_ = std::filesystem::current_path();
        // A folder name beyond ASCII, as a player's may be.
        const auto folder = std::filesystem::path(folder_.path().toStdU16String()) / std::filesystem::path(u8"Игра");
        std::filesystem::create_directory(folder);
        std::filesystem::current_path(folder);
    }
    void TearDown() override { std::filesystem::current_path(before_); }

    // A second claim of the folder while this thread serves the holder.
    static TClaim ClaimBeside(std::chrono::milliseconds wait = TSingleInstance::AnswerWait) {
        TClaim claim = TClaim::Unclaimed;
        QEventLoop loop;
        std::unique_ptr<QThread> second(QThread::create([&] {
            TSingleInstance other;
            claim = other.Claim(wait);
        }));
        QObject::connect(second.get(), &QThread::finished, &loop, &QEventLoop::quit);
        second->start();
        loop.exec();
        second->wait();
        return claim;
    }

    QTemporaryDir folder_;
    std::filesystem::path before_;
};

// What a folder may hold before the game starts there.
struct TFolderCase {
    const char* Name;
    void (*Prepare)();
};

// The cases that only this system's folders have, beside a fresh folder.
extern const std::vector<TFolderCase> SystemFolderCases;
