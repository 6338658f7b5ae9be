// What the one-game-per-folder check costs a start: the claim of a free
// folder (the first copy), and the claim of a folder where a game runs (the
// second copy, which asks that game to come forward, waits for its answer and
// gives way). The second copy claims from a thread of its own while the
// first copy's event loop answers, as it would across two processes.
//
//   tollyra_claim_bench [ROUNDS]
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ui/SingleInstance.h"

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Work>
double Milliseconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    // The claim works in the current folder, as the game does.
    QTemporaryDir folder;
    if (!folder.isValid()) return 1;
    std::filesystem::current_path(folder.path().toStdString());
    std::vector<double> first, second;
    for (int round = 0; round < rounds; ++round) {
        TSingleInstance running;
        TSingleInstance::TClaim claimed{};
        first.push_back(Milliseconds([&] { claimed = running.Claim(); }));
        TSingleInstance::TClaim gaveWay{};
        std::thread other([&] {
            TSingleInstance another;
            second.push_back(Milliseconds([&] { gaveWay = another.Claim(); }));
            QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
        });
        application.exec();
        other.join();
        if (claimed != TSingleInstance::TClaim::Ours || gaveWay != TSingleInstance::TClaim::GaveWay) {
            std::fprintf(stderr, "round %d: claimed %d, second copy %d\n", round, static_cast<int>(claimed),
                         static_cast<int>(gaveWay));
            return 1;
        }
    }
    std::printf("%d rounds, medians: first copy claims its folder %.3f ms, a second copy gives way %.3f ms "
                "(worst %.3f ms)\n",
                rounds, Median(first), Median(second), *std::max_element(second.begin(), second.end()));
    return 0;
}
