// A test host that records every primitive reaching the dialog device
// (select device 10): pen and fill, lines, rectangles, ovals, polygons and
// text, each with its numbers, in call order.
#pragma once

#include "engine/callbacks.h"
#include "support/testhost.h"

#include <string>
#include <vector>

struct DrawCall {
    DrawCall(std::string op, std::vector<long> args, std::string text = {})
        : op(std::move(op)), args(std::move(args)), text(std::move(text)) {}
    std::string op;         // pen fill line antiline bar oval polygon polytrans text picture
    std::vector<long> args; // pen: colour; fill: style, colour; shapes: coordinates (antiline: then width;
                            // polytrans: level first); text: x, y
    std::string text;       // text: the string
    long watched = 0;       // the watched short at the time of the call
    bool operator==(const DrawCall& o) const { return op == o.op && args == o.args && text == o.text; }
};

struct DrawRecorder : ScopedTestHost {
    DrawRecorder()
    {
        SetMainTask();
        selectgrdevice(10);
    }
    ~DrawRecorder() override { selectgrdevice(0); }

    void DialogSetColor(uint32_t c) override { add("pen", {long(c)}); }
    void DialogSetFillStyle(uint32_t colour, uint32_t style) override { add("fill", {long(style), long(colour)}); }
    void DialogDrawLine(int x1, int y1, int x2, int y2) override { add("line", {x1, y1, x2, y2}); }
    void DialogDrawAntiLine(int x1, int y1, int x2, int y2, char w) override { add("antiline", {x1, y1, x2, y2, w}); }
    void DialogPaintRect(int x1, int y1, int x2, int y2) override { add("bar", {x1, y1, x2, y2}); }
    void DialogPaintOval(int x1, int y1, int x2, int y2) override { add("oval", {x1, y1, x2, y2}); }
    void DialogPaintPolygon(const short* xs, const short* ys, int n) override { add("polygon", vertices(xs, ys, n)); }
    void DialogPaintPolygonTrans(const short* xs, const short* ys, int n, char level) override
    {
        std::vector<long> a{level};
        for (long v : vertices(xs, ys, n))
            a.push_back(v);
        add("polytrans", a);
    }
    void DialogDrawString(const char* text, int x, int y) override
    {
        add("text", {x, y});
        calls.back().text = text ? text : "";
    }
    void InterDrawPicture(int, int picture, int x1, int y1, int x2, int y2) override
    {
        add("picture", {picture, x1, y1, x2, y2});
    }

    // The calls of one kind.
    std::vector<DrawCall> only(const std::string& op) const
    {
        std::vector<DrawCall> out;
        for (const DrawCall& c : calls)
            if (c.op == op)
                out.push_back(c);
        return out;
    }
    size_t count(const std::string& op) const { return only(op).size(); }

    std::vector<DrawCall> calls;
    const short* watch = nullptr;

private:
    static std::vector<long> vertices(const short* xs, const short* ys, int n)
    {
        std::vector<long> a;
        for (int k = 0; k < n; ++k) {
            a.push_back(xs[k]);
            a.push_back(ys[k]);
        }
        return a;
    }
    void add(const char* op, std::vector<long> args)
    {
        calls.push_back(DrawCall(op, std::move(args)));
        calls.back().watched = watch ? *watch : 0;
    }
};
