// The serial dialogue on the program's side: a received byte stream cut into lines (LF, block
// mode after ENQ, checksum trailers), blocks verified, lines cleaned, split and collected up to
// the transfer limit, as the serial reader does between its reads.
#include "comm/SerialDialogue.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    comm::LineAssembler assembler;
    comm::TransferLines lines(4096); // small, so that the cut is reached
    for (std::size_t i = 0; i < size; ++i) {
        if (assembler.add(char(data[i]))) {
            const comm::ReceivedLine line = assembler.takeLine();
            const QByteArray answer = lines.take(line);
            if (line.trailer != !answer.isEmpty())
                __builtin_trap(); // every block is answered, no plain line is
        }
    }
    qsizetype total = 0;
    for (const QByteArray& line : lines.lines())
        total += line.size();
    if (total != lines.size() || total > 4096)
        __builtin_trap();
    return 0;
}
