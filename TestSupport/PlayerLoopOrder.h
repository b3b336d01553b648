#pragma once
// The order in which one player-loop pass walks the step table, written out by hand from the
// walking rules (not from the walker's own lists), for the tests of the walker and of the engine's
// steps.
#include <vector>

namespace testsupport
{
inline void AppendRange(std::vector<int>& out, int first, int last)
{
    for (int entry = first; entry <= last; ++entry)
        out.push_back(entry);
}

inline std::vector<int> ExpectedPlayerLoopPass(int fixedSteps)
{
    std::vector<int> order = {0, 1, 3, 2};
    AppendRange(order, 4, 33);
    for (int step = 0; step < fixedSteps; ++step)
    {
        order.insert(order.end(), {34, 46});
        AppendRange(order, 35, 45);
    }
    order.insert(order.end(), {47, 48, 49, 50, 55, 51, 52, 53, 54});
    AppendRange(order, 56, 69);
    order.insert(order.end(), {74, 75, 108, 76, 70, 71, 72});
    AppendRange(order, 77, 86);
    order.insert(order.end(), {73, 87, 88, 89, 109});
    AppendRange(order, 90, 95);
    order.push_back(107);
    AppendRange(order, 97, 106);
    return order;
}
} // namespace testsupport
