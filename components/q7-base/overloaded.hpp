#pragma once

namespace q7 {

/// One visitor made of several lambdas: `std::visit(Overloaded{[](const A&) {}, [](const B&) {}}, variant)`.
template <class... Lambdas>
struct Overloaded : Lambdas... {
    using Lambdas::operator()...;
};

} // namespace q7
