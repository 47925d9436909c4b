/*
 * Runs each case of a field table on one open card: it seeds the register, drives the setter and
 * getter, then repeats both with the register made to fail. The simulator's write record,
 * restarted before each setter, is what proves that one masked write was made.
 */
#include "fieldcases.h"

namespace simtest {

void CheckFieldCases(CZKR4Card& card, const std::vector<FieldCase>& cases) {
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " value 0x" << std::hex << c.value);
        // __builtin_ctz is undefined for 0, so an empty mask takes shift 0; a mask of 0x00000F00
        // gives 8.
        uint32_t shift = c.mask ? uint32_t(__builtin_ctz(c.mask)) : 0;
        // A pattern in the other bits shows that the field write leaves them.
        const uint32_t pattern = 0x5A5AA5A5u & ~c.mask;
        ASSERT_TRUE(card.WriteRegister(c.reg, pattern, 0xFFFFFFFF, 0));
        uint32_t before = RegisterValue(card, c.reg);  // status bits may not take the pattern
        if (c.set) {
            StartRecord();
            EXPECT_TRUE(c.set(card, c.value));
            auto writes = Writes();
            // ASSERT leaves the function, which protects writes[0] below but also skips the
            // remaining cases.
            ASSERT_EQ(writes.size(), 1u);
            EXPECT_EQ(writes[0].reg, c.reg);
            EXPECT_EQ(writes[0].mask, c.mask);
            EXPECT_EQ(writes[0].value, c.value);
            uint32_t whole = RegisterValue(card, c.reg);
            EXPECT_EQ(whole & ~c.mask, before & ~c.mask);
            EXPECT_EQ(whole & c.mask, uint32_t(uint64_t(c.value) << shift) & c.mask);
        } else {
            ASSERT_TRUE(card.WriteRegister(c.reg, c.value, c.mask, shift));
        }
        if (c.get) {
            // Starts as the complement, so a getter that succeeds without storing anything cannot
            // match.
            uint32_t back = ~c.readBack;
            EXPECT_TRUE(c.get(card, &back));
            EXPECT_EQ(back, c.readBack);
        }
        vyxsim::FailRegister(c.reg);
        if (c.set) {
            EXPECT_FALSE(c.set(card, c.value));
        }
        if (c.get) {
            uint32_t back = 0;
            EXPECT_FALSE(c.get(card, &back));
        }
        vyxsim::ClearRegisterFailures();
    }
}

}  // namespace simtest
