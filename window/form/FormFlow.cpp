/*
 * Tells whether a flow's form is gone: deleted, or still there but closing.
 */
#include "FormFlow.h"

#include "Unit1.h"

bool TFormFlow::IsGone(const QPointer<TForm1> &Self)
{
    return !Self || Self->IsClosing();
}

std::function<bool()> TFormFlow::GoneTest(const QPointer<TForm1> &Self)
{
    return [&Self] { return IsGone(Self); };
}
