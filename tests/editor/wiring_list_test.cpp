// The wiring list of a board as a lab report needs it.

#include "board/wiring_list.h"
#include "editor/scheme_file.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace velkor {
namespace {

std::vector<std::string> rowsOf(const std::string& csv) {
    std::vector<std::string> rows;
    std::istringstream in(csv);
    for (std::string row; std::getline(in, row);)
        rows.push_back(row);
    return rows;
}

TEST(WiringList, NamesEveryNetOfTheRamTestBoard) {
    std::ifstream file(VELKOR_EXAMPLES_DIR "/ram_test.sch", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    Board board;
    ASSERT_TRUE(readSchemeText(text.str(), board));

    const std::vector<std::string> rows = rowsOf(wiringListCsv(board));
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0], "net,kind,contacts");
    auto rowWith = [&](const std::string& a, const std::string& b) {
        for (const std::string& row : rows)
            if (row.find(a) != std::string::npos && row.find(b) != std::string::npos) return row;
        return std::string();
    };
    // The supplies, the write strobe reaching the RAM's /WE, and a decoder output
    // reaching the RAM's chip select, each as one quoted cell of names.
    EXPECT_EQ(rowWith("0,GND,", "U6264B pin 14 (GND)").rfind("0,GND,\"", 0), 0u);
    EXPECT_NE(rowWith("1,+5V,", "U6264B pin 28 (VCC)"), "");
    EXPECT_NE(rowWith("MW", "U6264B pin 27 (/WE)"), "");
    EXPECT_NE(rowWith("74138 pin 14 (/Y1)", "U6264B pin 20 (/CS1)"), "");
    // The board itself is left as it was.
    EXPECT_EQ(writeSchemeText(board), text.str());
}

TEST(WiringList, EmptyBoardListsNoNets) {
    Board board;
    clearBoard(board);
    EXPECT_EQ(wiringListCsv(board), "net,kind,contacts\n");
}

} // namespace
} // namespace velkor
