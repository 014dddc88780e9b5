// CMemDC: an off-screen stand-in for a paint context during one paint pass.
//
// Created on the stack over the paint context, drawn into like any CDC, and
// destroyed before the paint context: its destruction puts the finished
// picture on the target in one block copy, so the pass does not flicker.
// A printing target is drawn into directly and nothing is copied.
#pragma once

#include "framework/Gdi.h"

class CMemDC : public CDC {
public:
    // Without a rectangle the target's clip box is covered. copyBackground
    // starts from the target's picture; otherwise from its background colour.
    explicit CMemDC(CDC* target, const RECT* rect = nullptr, bool copyBackground = false);
    ~CMemDC() override;

    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    // The covered area, logical units of the target.
    const RECT& GetRect() const noexcept { return m_rect; }

private:
    CBitmap m_bitmap;                  // empty when printing
    HBITMAP m_hOldBitmap = nullptr;    // what the memory context held before
    CDC* m_pTargetDC;                  // borrowed
    RECT m_rect{};
    bool m_bMemDC;                     // false: drawing goes straight to a printer
};
