#pragma once

// The suite's Blowfish variant (16 rounds, P-array and S-boxes from the digits of pi) that
// stored enciphered values rely on. It differs from published Blowfish in its round function,
// F(x) = (S1[x0] + S2[x1]) XOR (S3[x2] + S4[x3]), in how key bytes form the P-array key words
// (the third byte of each group lands on bits 16 to 23 with the second), and in reading each
// 8-byte block as two little-endian words. Only deciphering is offered. The published cipher
// (round function and key words as Schneier published them) is the other choice of the
// constructor; the byte order of a block stays little-endian in both.

#include "platform/win/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

class CBlowfish
{
public:
    CBlowfish();
    // published true: the published round function and key words.
    explicit CBlowfish(bool published);
    CBlowfish(const CBlowfish&) = delete;
    CBlowfish& operator=(const CBlowfish&) = delete;
    virtual ~CBlowfish();

    // Prepares the context for the key (the caller supplies it; nothing is built in). An empty
    // or null key schedules as if every key word were 0.
    void SetKey(const BYTE* key, unsigned length);
    // Deciphers the whole 8-byte blocks of count bytes into destination (source and destination
    // may be the same buffer). A last block shorter than 8 bytes cannot be deciphered: it is
    // copied unchanged, and nothing outside the count bytes is read or written.
    void Decipher(const BYTE* source, BYTE* destination, unsigned count);

private:
    uint32_t F(uint32_t x) const;
    void EncipherBlock(uint32_t& left, uint32_t& right) const;
    void DecipherBlock(uint32_t& left, uint32_t& right) const;

    bool published_ = false;
    std::unique_ptr<uint32_t[]> p_; // 18 words
    std::unique_ptr<uint32_t[]> s_; // S1 to S4, 256 words each, one after the other
};

// The text that a Base64 text enciphers, up to its first zero byte (the zero bytes that pad it
// to whole blocks fall away); empty when memory runs out.
std::string DecipherString(CBlowfish& cipher, const char* base64Text);
