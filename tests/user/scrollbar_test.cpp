// The mouse wheel's arithmetic that the list box and the edit control share:
// fine-grained wheels send parts of a notch, which add up.
#include <gtest/gtest.h>

#include <vector>

#include "user/controls/scrollbar.h"

namespace {

TEST(WheelLines, WholeNotchesScrollAndWhatIsShortWaits) {
    struct Case {
        std::vector<int> deltas;
        std::vector<int> lines;  // after each delta
    } cases[] = {
        {{WHEEL_DELTA}, {3}},
        {{-WHEEL_DELTA}, {-3}},
        {{2 * WHEEL_DELTA}, {6}},
        {{40, 40, 40, 40}, {0, 0, 3, 0}},
        {{200, 40}, {3, 3}},         // the part past a notch counts towards the next
        {{60, -60, 60}, {0, 0, 0}},  // turning back cancels what was short
        {{80, -200}, {0, -3}},
    };
    for (const Case &c : cases) {
        int rest = 0;
        std::vector<int> got;
        for (int delta : c.deltas) got.push_back(user::wheelLines(rest, delta));
        EXPECT_EQ(got, c.lines) << "first delta " << c.deltas.front();
    }
}

}  // namespace
