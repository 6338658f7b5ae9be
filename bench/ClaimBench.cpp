// What the one-game-per-folder check costs a start: the claim of a free
// folder (the first copy), and the claim of a folder where a game runs (the
// second copy, which asks that game to come forward and gives way).
//
//   tollyra_claim_bench [ROUNDS]
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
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
    const std::string folder = "/claim-bench/" + std::to_string(QCoreApplication::applicationPid());
    std::vector<double> first, second;
    for (int round = 0; round < rounds; ++round) {
        TSingleInstance running;
        bool claimed = false;
        first.push_back(Milliseconds([&] { claimed = running.Claim(folder); }));
        TSingleInstance another;
        bool gaveWay = false;
        second.push_back(Milliseconds([&] { gaveWay = !another.Claim(folder); }));
        if (!claimed || !gaveWay) {
            std::fprintf(stderr, "round %d: claimed %d, gave way %d\n", round, claimed, gaveWay);
            return 1;
        }
    }
    std::printf("%d rounds, medians: first copy claims its folder %.3f ms, a second copy gives way %.3f ms\n",
                rounds, Median(first), Median(second));
    return 0;
}
