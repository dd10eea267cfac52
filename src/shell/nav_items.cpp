/*
 * Supplies the navigation bar's fixed content: InitializeFace builds buttons and nodes from the
 * table, on_command_click turns a clicked node's key back into a number, and hovering over a group
 * fetches its tooltip by key.
 */
#include "shell/nav_items.h"

namespace nav {

const std::vector<Group>& groups()
{
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const std::vector<Group> g = {
        {QStringLiteral("CheckDnb1"), QStringLiteral("常规测试"), 1,
         {{QStringLiteral("wp_01"), QStringLiteral("显示方案一"), 1, 0},
          {QStringLiteral("wp_02"), QStringLiteral("显示方案二"), 2, 1},
          {QStringLiteral("wp_03"), QStringLiteral("显示方案三"), 3, 2}}},
        {QStringLiteral("CheckDnb2"), QStringLiteral("项目实验"), 1,
         {{QStringLiteral("wp_06"), QStringLiteral("1.波动实验"), 1, -1},
          {QStringLiteral("wp_07"), QStringLiteral("2.整定实验"), 2, -1},
          {QStringLiteral("wp_04"), QStringLiteral("3.突加/突卸"), 3, -1},
          {QStringLiteral("wp_09"), QStringLiteral("4.波形分析"), 4, -1},
          {QStringLiteral("wp_10"), QStringLiteral("5.录波/调制"), 5, -1}}},
        {QStringLiteral("CheckDnb4"), QStringLiteral("测试报告"), 3,
         {{QStringLiteral("wp_30"), QStringLiteral("性能报告"), 1, -1},
          {QStringLiteral("wp_20"), QStringLiteral("出厂记录"), 4, -1},
          {QStringLiteral("wp_21"), QStringLiteral("连续运行"), 5, -1},
          {QStringLiteral("wp_22"), QStringLiteral("精度报告"), 6, -1}}},
    };
    return g;
}

int item_number(const QString& key)
{
    bool ok = false;
    const int n = key.right(2).toInt(&ok);
    // "wp_06" gives 6. "CheckDnb1" ends in "b1", which does not parse and gives 0, a number
    // on_command_click runs no action for.
    return ok && n >= 0 && n <= 255 ? n : 0;
}

QString help_text(const QString& k)
{
    if (k == QLatin1String("CheckDnb1"))
        return QStringLiteral("召测常规电参数，提供3种显示模式（数据统一，显示不同）");
    if (k == QLatin1String("CheckDnb2"))
        return QStringLiteral("项目试验：必须的步骤1-5，‘返回静态’是通知仪表停止当前试验");
    if (k == QLatin1String("CheckDnb4"))
        return QStringLiteral("性能报告：在1-7的基础上最终生成的符合国标的测试报告");
    // The empty result makes on_button_mouse_move leave the present tooltip in place.
    return {};
}

}  // namespace nav
