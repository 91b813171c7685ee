#pragma once

#include "trace/bus_recorder.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace velkor {

/// One lane of a recording.
struct TraceSignal {
    enum class Kind { Address, Data, Line, Watch };
    Kind kind = Kind::Line;
    int index = 0;           ///< the line (line::k...) or the watch point's slot
    std::string name;        ///< "AB", "DB", "MW" .. "PROBE", or the watch point's name
    std::uint64_t since = 0; ///< a watch point's first sample; before it the lane was not recorded

    /// Bits of the lane: 16, 8 or 1.
    int width() const { return kind == Kind::Address ? 16 : kind == Kind::Data ? 8 : 1; }
};

/// The value of a lane in one sample, bit by bit.
struct SignalValue {
    unsigned bits = 0;        ///< the levels of the known bits
    unsigned known = 0;       ///< bits that something drove
    bool conflict = false;    ///< drivers fought (all bits unknown)
    bool notRecorded = false; ///< the lane was added after this sample (all bits unknown)

    bool operator==(const SignalValue&) const = default;
};

/// The lanes of a recording, in order: AB, DB, MW, MR, IW, IR, IA, IT, RY, BQ,
/// BA, PROBE, then the watch points by slot.
std::vector<TraceSignal> traceSignals(const BusRecorder& recorder);
/// The value of `signal` in `sample`, whose number is `number`.
SignalValue signalValue(const TraceSignal& signal, const BusSample& sample, std::uint64_t number);
/// The value of `signal` in sample `number` of the recording.
inline SignalValue signalValue(const BusRecorder& recorder, const TraceSignal& signal,
                               std::uint64_t number) {
    return signalValue(signal, recorder.sample(number), number);
}
/// A value as the exports and the window write it: hexadecimal for a fully
/// driven bus ("2000"), "0"/"1" for a line, "Z" when nothing drives it, "X" for
/// a conflict, the bits with "z" for a partly driven bus ("0101zzzz"), and ""
/// where the lane was not recorded.
std::string valueText(const TraceSignal& signal, SignalValue value);
/// The instruction a sample belongs to, counted from 1 in every recording: the
/// number the analyser's read-out, the exports and the grader's messages show.
inline std::uint64_t instructionNumber(const BusSample& sample) {
    return sample.instruction + 1;
}
/// Program row as the exports write it: counted from 1 as the editor shows
/// it, 0 before the first instruction.
inline std::int64_t exportedRow(const BusSample& sample) {
    return sample.row < 0 ? 0 : std::int64_t{sample.row} + 1;
}

/// Samples [first, last) of a recording (sample numbers).
struct SampleRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};
/// Every sample the recorder holds.
SampleRange wholeRecording(const BusRecorder& recorder);

/// IEEE 1364 value change dump: one sample per nanosecond (time = sample
/// number), AB and DB as vectors, the single lines and watch points as wires,
/// and the integer variables `row` (as `exportedRow`), `instruction` (as
/// `instructionNumber`) and `phase` (the phase names are listed in a
/// $comment). Undriven bits are z; fought-over ones and a lane's samples
/// before it was added are x.
void writeVcd(std::ostream& out, const BusRecorder& recorder, SampleRange range);
/// WaveDrom JSON for documentation: {"signal": [lanes], "head": {"text"},
/// "foot": {"text"}, "config": {"hscale"}}; a lane is {"name", "wave"} plus
/// "data" for the multi-valued lanes AB, DB, "instruction", "row" and "phase".
/// One wave character per sample: z undriven, x fought over or not recorded.
void writeWaveDrom(std::ostream& out, const BusRecorder& recorder, SampleRange range);
/// CSV with a header row and a row per sample: sample, instruction, row,
/// phase, then a column per lane (values as `valueText`: an empty cell where
/// the lane was not recorded), then the data bus driver ("none", "cpu",
/// "board", "conflict") and the settle ("ok", "failed").
void writeCsv(std::ostream& out, const BusRecorder& recorder, SampleRange range);

/// The export formats, chosen by file name extension.
enum class TraceFormat { Vcd, WaveDrom, Csv };
/// ".vcd", ".json" or ".csv" (not case-sensitive); nullopt for anything else.
std::optional<TraceFormat> traceFormatFor(const std::string& path);
/// Writes the range to `path` in the format its extension names. Returns ""
/// on success, otherwise the reason ("unknown trace format ...", "cannot write ...").
std::string writeTraceFile(const std::string& path, const BusRecorder& recorder, SampleRange range);

} // namespace velkor
