/*
 * Turns a BusRecorder's samples into lanes and writes them as a value change dump, WaveDrom JSON
 * or CSV. traceSignals fixes the lane order from the recorder's current watch slots, signalValue
 * reads one lane's value out of a sample, and valueText renders it as text. Each writer first
 * clamps its range to the samples still held, then walks them in number order; the VCD and
 * WaveDrom writers keep each lane's previous text so they emit only changes. writeTraceFile picks
 * the writer from the file extension and reports failure as a message, "" meaning success.
 */
#include "trace/trace_export.h"

#include "board/pin_names.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>

namespace velkor {

namespace {

// The probe has no control name, so its lane takes its fixed contact's label; every other line
// index reads control::kNames directly.
const char* lineName(int line) {
    return line == line::kProbe ? fixedContactName(contact::kProbe).label.c_str()
                                : control::kNames[static_cast<std::size_t>(line)];
}

// Low and High are known bits with level 0 or 1; Undetermined is unknown (rendered z or "Z");
// Conflict is unknown and flagged (rendered x or "X").
SignalValue lineValue(Level level) {
    switch (level) {
    case Level::Low: return {0, 1, false};
    case Level::High: return {1, 1, false};
    case Level::Undetermined: return {0, 0, false};
    case Level::Conflict: return {0, 0, true};
    }
    // Reached only by a value outside the enumerators; it gives an all-unknown value.
    return {};
}

// The mask keeps only the low nibble, so a caller may pass bits still holding higher digits:
// 0x2000 shifted by 8 is 0x20 and gives '0'.
char hexDigit(unsigned v) {
    return "0123456789ABCDEF"[v & 15];
}

// Bits from the most significant down: 0, 1, z or x.
std::string bitText(const TraceSignal& signal, SignalValue value, bool lowerCase) {
    // A conflict or an unrecorded lane makes every bit x; otherwise each unknown bit is z and each
    // known bit its level.
    std::string bits;
    for (int b = signal.width() - 1; b >= 0; --b) {
        const unsigned mask = 1u << b;
        // Example: DB with known 0xF0 and bits 0x50 gives "0101zzzz".
        if (value.conflict || value.notRecorded)
            bits += lowerCase ? 'x' : 'X';
        else if ((value.known & mask) == 0)
            bits += lowerCase ? 'z' : 'Z';
        else
            bits += (value.bits & mask) != 0 ? '1' : '0';
    }
    return bits;
}

// VCD identifier codes: printable characters from '!' on, as many as needed.
std::string vcdCode(std::size_t n) {
    // Base-94 digits over '!' to '~', least significant first: 0 gives "!", 93 gives "~", 94 gives
    // '!' followed by '"'. Distinct numbers give distinct codes, so lanes and the three integer
    // variables never share one.
    std::string code;
    do {
        code += static_cast<char>('!' + n % 94);
        n /= 94;
    } while (n > 0);
    return code;
}

// VCD names may not hold blanks, and readers split bit selects on brackets
// and other punctuation: keep letters, digits and underscores.
std::string vcdName(const std::string& name) {
    std::string out;
    for (char c : name)
        out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    // An empty name or one not starting with a letter gets a prefix: chip pin "3:5" becomes "3_5"
    // and then "w_3_5".
    if (out.empty() || !std::isalpha(static_cast<unsigned char>(out[0]))) out = "w_" + out;
    return out;
}

std::string vcdValue(const TraceSignal& signal, SignalValue value, const std::string& code) {
    // A wire's value is written right before its code ("z!"); a vector gets a "b" prefix and a
    // blank.
    if (signal.width() == 1) return bitText(signal, value, true) + code;
    return "b" + bitText(signal, value, true) + " " + code;
}

std::string vcdInteger(std::uint64_t value, const std::string& code) {
    // Digits are inserted at the front, so they come out most significant first: 5 gives "b101", 0
    // gives "b0".
    std::string bits;
    do {
        bits.insert(bits.begin(), (value & 1) != 0 ? '1' : '0');
        value >>= 1;
    } while (value != 0);
    return "b" + bits + " " + code;
}

std::string csvField(const std::string& text) {
    // Only text holding a comma, quote or newline is quoted, with inner quotes doubled: a"b
    // becomes "a""b".
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

const char* dataSourceText(DataSource source) {
    switch (source) {
    case DataSource::None: return "none";
    case DataSource::Cpu: return "cpu";
    case DataSource::Board: return "board";
    case DataSource::Conflict: return "conflict";
    }
    return "none";
}

// Raises first to the oldest held sample and caps last at the total; a range wholly dropped or
// inverted becomes empty at first. Example: held 100..149, request [20, 500) gives [100, 150).
SampleRange clampRange(const BusRecorder& recorder, SampleRange range) {
    range.first = std::max(range.first, recorder.firstNumber());
    range.last = std::min(range.last, recorder.total());
    if (range.last < range.first) range.last = range.first;
    return range;
}

} // namespace

// AB, DB, then every line index in order, then only the occupied watch slots; empty slots give no
// lane, so a lane's place can differ from its slot, which stays in index.
std::vector<TraceSignal> traceSignals(const BusRecorder& recorder) {
    std::vector<TraceSignal> signals;
    signals.push_back({TraceSignal::Kind::Address, 0, "AB"});
    signals.push_back({TraceSignal::Kind::Data, 0, "DB"});
    for (int j = 0; j < line::kCount; ++j)
        signals.push_back({TraceSignal::Kind::Line, j, lineName(j)});
    const auto& slots = recorder.watchSlots();
    for (std::size_t w = 0; w < slots.size(); ++w)
        if (slots[w])
            signals.push_back(
                {TraceSignal::Kind::Watch, static_cast<int>(w), slots[w]->name, slots[w]->since});
    return signals;
}

SignalValue signalValue(const TraceSignal& signal, const BusSample& sample, std::uint64_t number) {
    switch (signal.kind) {
    case TraceSignal::Kind::Address: return {sample.address, 0xFFFF, false};
    case TraceSignal::Kind::Data:
        // One fought-over data line makes the whole bus a conflict; otherwise bits is masked by
        // the driven lines, so an undriven bit never reads as 1 here.
        if (sample.dataSource() == DataSource::Conflict) return {0, 0, true};
        return {unsigned{sample.data()} & sample.dataDriven(), sample.dataDriven(), false};
    case TraceSignal::Kind::Line: return lineValue(sample.line(signal.index));
    case TraceSignal::Kind::Watch:
        // Samples numbered before the point entered its slot belong to a point removed earlier.
        if (number < signal.since) return {0, 0, false, true};
        return lineValue(sample.watchLevel(signal.index));
    }
    return {};
}

std::string valueText(const TraceSignal& signal, SignalValue value) {
    // The order matters: an unrecorded or fought-over value also has known 0, so both must be
    // caught before the "Z" test.
    if (value.notRecorded) return "";
    if (value.conflict) return "X";
    if (value.known == 0) return "Z";
    // Mask of the lane's full width: 0xFFFF for AB, 0xFF for DB, 1 for a line.
    const unsigned all = (1u << signal.width()) - 1;
    if (value.known != all) return bitText(signal, value, true);
    if (signal.width() == 1) return value.bits != 0 ? "1" : "0";
    std::string hex;
    // A fully driven bus gets one digit per nibble from the top: width 16 shifts by 12, 8, 4, 0,
    // so 0x2000 gives "2000".
    for (int shift = signal.width() - 4; shift >= 0; shift -= 4)
        hex += hexDigit(value.bits >> shift);
    return hex;
}

SampleRange wholeRecording(const BusRecorder& recorder) {
    return {recorder.firstNumber(), recorder.total()};
}

void writeVcd(std::ostream& out, const BusRecorder& recorder, SampleRange range) {
    range = clampRange(recorder, range);
    const std::vector<TraceSignal> signals = traceSignals(recorder);
    // Lanes take codes 0 to size-1; row, instruction and phase take the next three.
    const std::size_t rowCode = signals.size();
    const std::size_t instructionCode = rowCode + 1;
    const std::size_t phaseCode = rowCode + 2;

    // The phase variable holds only an index, so the names are listed in the header comment.
    out << "$version Velkor bus recorder $end\n"
        << "$comment one sample of the board per nanosecond; phase:";
    const auto& phases = recorder.phaseNames();
    for (std::size_t p = 0; p < phases.size(); ++p)
        out << ' ' << p << " = \"" << phases[p] << '"';
    out << " $end\n$timescale 1ns $end\n$scope module velkor $end\n";
    for (std::size_t i = 0; i < signals.size(); ++i) {
        const TraceSignal& s = signals[i];
        out << "$var wire " << s.width() << ' ' << vcdCode(i) << ' ' << vcdName(s.name);
        if (s.width() > 1) out << " [" << s.width() - 1 << ":0]";
        out << " $end\n";
    }
    out << "$var integer 32 " << vcdCode(rowCode) << " row $end\n"
        << "$var integer 64 " << vcdCode(instructionCode) << " instruction $end\n"
        << "$var integer 8 " << vcdCode(phaseCode) << " phase $end\n"
        << "$upscope $end\n$enddefinitions $end\n";

    // The last text written per variable, code included, to skip unchanged values.
    std::vector<std::string> last(signals.size() + 3);
    for (std::uint64_t n = range.first; n < range.last; ++n) {
        const BusSample& sample = recorder.sample(n);
        std::vector<std::string> now;
        now.reserve(last.size());
        for (std::size_t i = 0; i < signals.size(); ++i)
            now.push_back(vcdValue(signals[i], signalValue(signals[i], sample, n), vcdCode(i)));
        now.push_back(
            vcdInteger(static_cast<std::uint64_t>(exportedRow(sample)), vcdCode(rowCode)));
        now.push_back(vcdInteger(instructionNumber(sample), vcdCode(instructionCode)));
        now.push_back(vcdInteger(sample.phase, vcdCode(phaseCode)));
        // The first sample writes every value inside $dumpvars ... $end; a later one writes its
        // time stamp, the sample number, only when some value changed, then only the changed
        // values.
        const bool first = n == range.first;
        bool timeWritten = false;
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (!first && now[i] == last[i]) continue;
            if (!timeWritten) {
                out << '#' << n << '\n' << (first ? "$dumpvars\n" : "");
                timeWritten = true;
            }
            out << now[i] << '\n';
            last[i] = std::move(now[i]);
        }
        if (first) out << "$end\n";
    }
    // A last time stamp closes the final sample's nanosecond.
    if (range.last > range.first) out << '#' << range.last << '\n';
}

void writeWaveDrom(std::ostream& out, const BusRecorder& recorder, SampleRange range) {
    using Json = nlohmann::ordered_json;
    range = clampRange(recorder, range);
    const std::vector<TraceSignal> signals = traceSignals(recorder);
    const auto& phases = recorder.phaseNames();

    struct Lane {
        std::string wave;
        Json data = Json::array();
        std::string last;
    };
    // The signals, then instruction, row and phase.
    const std::size_t instructionLane = signals.size();
    // Signal lanes first, then instruction, row and phase at instructionLane and the two after it.
    std::vector<Lane> lanes(signals.size() + 3);
    // '.' extends the previous box; '=' opens a new box and appends its text to data. Passing
    // first as true always opens one.
    const auto addData = [](Lane& lane, const std::string& text, bool first) {
        if (!first && text == lane.last) {
            lane.wave += '.';
            return;
        }
        lane.wave += '=';
        lane.data.push_back(text);
        lane.last = text;
    };
    for (std::uint64_t n = range.first; n < range.last; ++n) {
        const BusSample& sample = recorder.sample(n);
        const bool first = n == range.first;
        for (std::size_t i = 0; i < signals.size(); ++i) {
            Lane& lane = lanes[i];
            const SignalValue value = signalValue(signals[i], sample, n);
            const std::string text = valueText(signals[i], value);
            // An unchanged text extends the lane; otherwise an unrecorded value gives 'x', a
            // conflict, undriven bus or single line gives its text's first character lowercased
            // ("X" to x, "Z" to z, "0", "1"), and any other bus value, partly driven ones
            // included, gets a data box.
            if (!first && text == lane.last) {
                lane.wave += '.';
            } else if (value.notRecorded) {
                lane.wave += 'x';
                lane.last = text;
            } else if (value.conflict || value.known == 0 || signals[i].width() == 1) {
                lane.wave += static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
                lane.last = text;
            } else {
                addData(lane, text, true);
            }
        }
        addData(lanes[instructionLane], std::to_string(instructionNumber(sample)), first);
        addData(lanes[instructionLane + 1], std::to_string(exportedRow(sample)), first);
        // A sample's phase is an index into the recorder's phase names.
        addData(lanes[instructionLane + 2], phases[sample.phase], first);
    }

    Json signalList = Json::array();
    // The data key is added only when the lane has boxes, so line lanes hold just name and wave;
    // the boxes are moved out of the lane.
    const auto lane = [](const std::string& name, Lane& l) {
        Json j = {{"name", name}, {"wave", l.wave}};
        if (!l.data.empty()) j["data"] = std::move(l.data);
        return j;
    };
    for (std::size_t i = 0; i < signals.size(); ++i)
        signalList.push_back(lane(signals[i].name, lanes[i]));
    signalList.push_back(lane("instruction", lanes[instructionLane]));
    signalList.push_back(lane("row", lanes[instructionLane + 1]));
    signalList.push_back(lane("phase", lanes[instructionLane + 2]));
    Json doc = {
        {"signal", std::move(signalList)},
        {"head", {{"text", "Velkor bus recording"}}},
        {"foot",
         {{"text", "samples " + std::to_string(range.first) + " to " +
                       std::to_string(range.last > range.first ? range.last - 1 : range.first)}}},
        {"config", {{"hscale", 1}}},
    };
    out << doc.dump(1) << '\n';
}

void writeCsv(std::ostream& out, const BusRecorder& recorder, SampleRange range) {
    range = clampRange(recorder, range);
    const std::vector<TraceSignal> signals = traceSignals(recorder);
    const auto& phases = recorder.phaseNames();
    // Fixed columns, one per lane, then DB driver and settle; the lane set is taken once, so every
    // row has the same columns.
    out << "sample,instruction,row,phase";
    for (const TraceSignal& s : signals)
        out << ',' << csvField(s.name);
    out << ",DB driver,settle\n";
    for (std::uint64_t n = range.first; n < range.last; ++n) {
        const BusSample& sample = recorder.sample(n);
        out << n << ',' << instructionNumber(sample) << ',' << exportedRow(sample) << ','
            << csvField(phases[sample.phase]);
        // An unrecorded watch lane gives an empty cell through valueText.
        for (const TraceSignal& s : signals)
            out << ',' << valueText(s, signalValue(s, sample, n));
        out << ',' << dataSourceText(sample.dataSource()) << ','
            << (sample.failed() ? "failed" : "ok") << '\n';
    }
}

std::optional<TraceFormat> traceFormatFor(const std::string& path) {
    // The extension runs from the last dot, compared lowercased: "run.VCD" gives Vcd, while "run"
    // or "run.json.bak" gives nullopt.
    const auto dot = path.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    std::string ext = path.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".vcd") return TraceFormat::Vcd;
    if (ext == ".json") return TraceFormat::WaveDrom;
    if (ext == ".csv") return TraceFormat::Csv;
    return std::nullopt;
}

std::string writeTraceFile(const std::string& path, const BusRecorder& recorder,
                           SampleRange range) {
    const auto format = traceFormatFor(path);
    if (!format) return "unknown trace format " + path + " (use .vcd, .json or .csv)";
    // Binary mode writes each '\n' as it stands.
    std::ofstream out(path, std::ios::binary);
    if (!out) return "cannot write " + path;
    switch (*format) {
    case TraceFormat::Vcd: writeVcd(out, recorder, range); break;
    case TraceFormat::WaveDrom: writeWaveDrom(out, recorder, range); break;
    case TraceFormat::Csv: writeCsv(out, recorder, range); break;
    }
    // Closing flushes; a failure while writing or flushing leaves the stream failed and is
    // reported like a failed open.
    out.close();
    if (!out) return "cannot write " + path;
    return "";
}

} // namespace velkor
