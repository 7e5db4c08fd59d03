#pragma once

namespace velmo::core::text {

// Matching work that several regular-expression operations draw from, so that a whole document is
// bounded and not only each call on it. Counted in the units of a matcher's time limit (ICU's
// "steps", about ten thousand match steps each). Once spent, every further operation that uses it
// gives nothing. Not safe to share between threads.
class MatchBudget {
public:
    explicit MatchBudget(int units) : remaining_(units) {}

    bool isSpent() const { return remaining_ <= 0; }
    // Takes one unit; false when none was left.
    bool spend() {
        if (remaining_ <= 0) {
            return false;
        }
        --remaining_;
        return true;
    }

private:
    int remaining_;
};

} // namespace velmo::core::text
