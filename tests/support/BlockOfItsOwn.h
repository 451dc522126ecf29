#pragma once

#include <cstring>
#include <memory>
#include <string>

namespace testing_support
{
// The bytes in a heap block of their own and nothing more (no terminating null unless asked): a
// read past them is a read past the block, which AddressSanitizer reports.
inline std::unique_ptr<char[]> inBlockOfItsOwn (const std::string& bytes, bool withNull)
{
    std::unique_ptr<char[]> block (new char[bytes.size() + (withNull ? 1 : 0)]);
    std::memcpy (block.get(), bytes.data(), bytes.size());

    if (withNull)
        block[bytes.size()] = 0;

    return block;
}
} // namespace testing_support
